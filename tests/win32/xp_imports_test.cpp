// Neither shipped binary imports a function that Windows XP SP3 lacks: each
// import of Tamrix.dll and tamrix.exe, read from the file by the tool's
// bounded PE reader, is in the list of xp_sp3_exports.h. Wine exports the
// later functions in every mode and forgives a missing one, so no run
// shows what XP's loader would refuse: only the import table does.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pe/pe_file.h"
#include "win32/xp_sp3_exports.h"

namespace {

// What the file imports that XP SP3 does not export, as "module!function".
std::vector<std::string> importsXpLacks(const char* path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PeImage image;
    std::vector<ImportedModule> imports;
    std::string error;
    EXPECT_TRUE(parsePe(bytes, image, error) && readImports(bytes, image, imports, error)) << path << ": " << error;
    EXPECT_FALSE(imports.empty()) << path;
    std::vector<std::string> lacking;
    for (const ImportedModule& module : imports) {
        const std::set<std::string>* known = sameModuleName(module.name, "KERNEL32.dll") ? &kXpSp3Kernel32
                                             : sameModuleName(module.name, "msvcrt.dll") ? &kXpSp3Msvcrt
                                                                                         : nullptr;
        for (const ImportedFunction& function : module.functions) {
            const std::string name = function.byOrdinal ? "#" + std::to_string(function.ordinal) : function.name;
            if (known == nullptr || known->count(name) == 0) lacking.push_back(module.name + "!" + name);
        }
    }
    return lacking;
}

TEST(XpImports, NeitherBinaryImportsWhatXpSp3Lacks) {
    for (const char* path : {TAMRIX_DLL_PATH, TAMRIX_TOOL_PATH})
        EXPECT_EQ(importsXpLacks(path), std::vector<std::string>{}) << path;
}

}  // namespace
