// A module shows hosts exactly its two FFGL entry points and nothing else: read straight from
// the ELF file's dynamic symbol table, as the dynamic loader sees it.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Defined symbols a loader can bind to (global or weak binding), with their ELF symbol types.
std::map<std::string, unsigned> exportedSymbols(const std::vector<char>& file) {
    std::map<std::string, unsigned> symbols;
    Elf64_Ehdr header;
    if (file.size() < sizeof header) return symbols;
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return symbols;
    auto section = [&](size_t index) {
        Elf64_Shdr s{};
        const size_t at = header.e_shoff + index * header.e_shentsize;
        if (at + sizeof s <= file.size()) std::memcpy(&s, file.data() + at, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM || dynsym.sh_entsize != sizeof(Elf64_Sym)) continue;
        const Elf64_Shdr strings = section(dynsym.sh_link);
        for (size_t at = dynsym.sh_offset; at + sizeof(Elf64_Sym) <= dynsym.sh_offset + dynsym.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + at, sizeof symbol);
            const unsigned bind = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
            if (symbol.st_name >= strings.sh_size) continue;
            symbols[file.data() + strings.sh_offset + symbol.st_name] = ELF64_ST_TYPE(symbol.st_info);
        }
    }
    return symbols;
}

// Orvo Gold's module and a module packed by orvo-fx alike.
TEST(Exports, ExactlyPlugMainAndSetLogCallback) {
    for (const char* path : {ORVO_MODULE_PATH, ORVO_PACKED_SPOTLIGHT}) {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "cannot open " << path;
        const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::map<std::string, unsigned> expected = {{"plugMain", STT_FUNC}, {"SetLogCallback", STT_FUNC}};
        EXPECT_EQ(exportedSymbols(file), expected) << path;
    }
}

}  // namespace
