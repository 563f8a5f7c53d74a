// The version Windows shows in OrvoGold.dll's properties: read back with the version API from
// the DLL the host loads, and compared with the build's one version.
#include "windows_files.h"

#include "orvo_version.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace orvo::wintest;

// Holds the raw block filled by GetFileVersionInfoW. VerQueryValueW answers with pointers into
// these bytes, so text() copies each value out at once.
struct VersionBlock {
    std::vector<char> bytes;

    // The string value under \StringFileInfo\040904B0\, "" when absent.
    std::wstring text(const wchar_t* name) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(bytes.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
            return L"";
        // The string length may count the terminator; it is dropped so the result compares equal
        // to ORVO_VERSION. For example, a length of 6 ending in L'\0' yields 5 characters.
        return std::wstring(value, length && value[length - 1] == L'\0' ? length - 1 : length);
    }
};

TEST(VersionResource, PropertiesShowTheBuildVersion) {
    const std::wstring dll = executableFolder() + L"OrvoGold.dll";
    DWORD ignored = 0;
    // A size of 0 means no version resource, or a file that could not be read.
    const DWORD size = GetFileVersionInfoSizeW(dll.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "OrvoGold.dll has no version resource";
    VersionBlock block;
    block.bytes.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(dll.c_str(), 0, size, block.bytes.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    // The root path "\\" returns the fixed-size block rather than a string.
    ASSERT_TRUE(VerQueryValueW(block.bytes.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    ASSERT_GE(fixedLength, sizeof(VS_FIXEDFILEINFO));
    // This constant is the standard signature that marks a valid VS_FIXEDFILEINFO.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The major number goes in the high 16 bits and the minor in the low 16, so 1.2 packs as
    // 0x00010002.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(ORVO_VERSION_MAJOR << 16 | ORVO_VERSION_MINOR));
    // Patch and commit count are packed the same way into the less significant DWORD.
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(ORVO_VERSION_PATCH << 16 | ORVO_VERSION_COMMITS));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    EXPECT_EQ(toUtf8(block.text(L"FileVersion")), ORVO_VERSION);
    EXPECT_EQ(toUtf8(block.text(L"ProductVersion")), ORVO_VERSION);
    EXPECT_EQ(toUtf8(block.text(L"ProductName")), "Orvo Gold");
    EXPECT_EQ(toUtf8(block.text(L"OriginalFilename")), "OrvoGold.dll");
}

}  // namespace
