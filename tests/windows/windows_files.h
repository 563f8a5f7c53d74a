// Wide-character paths and files for the Windows tests: text conversion, this process's scratch
// folder under the Windows temp folder, and whole-file reads and writes through the C runtime's
// wide calls.
#pragma once

#include <string>

namespace orvo::wintest {

std::wstring widen(const std::string& utf8);
std::string toUtf8(const std::wstring& text);

// Folder of the running executable, ending with a backslash (OrvoGold.dll sits in it).
std::wstring executableFolder();
// A fresh folder for this process under the Windows temp folder, ending with a backslash.
const std::wstring& scratchFolder();

// Creates the folder and every missing parent. True when it exists afterwards.
bool makeFolders(const std::wstring& folder);
bool exists(const std::wstring& path);
bool writeFile(const std::wstring& path, const std::string& bytes);
// The whole file, byte for byte; empty when it cannot be opened.
std::string readFile(const std::wstring& path);

}  // namespace orvo::wintest
