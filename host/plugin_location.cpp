#include "host/plugin_location.h"

#include <filesystem>
#include <system_error>

namespace orvo::host {

namespace fs = std::filesystem;

std::vector<std::string> pluginModuleCandidates(const std::string& builtModule) {
    std::vector<std::string> candidates;
    std::error_code error;
    // The executable itself, not argv[0]: a tool run through a symlink or from PATH still finds
    // the module installed with it.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path folder = self.parent_path();
        const fs::path name = fs::path(builtModule).filename();
        candidates.push_back((folder / name).string());
        candidates.push_back((folder.parent_path() / "lib" / "orvo-gold" / name).string());
    }
    candidates.push_back(builtModule);
    return candidates;
}

std::string defaultPluginModule(const std::string& builtModule) {
    for (const std::string& candidate : pluginModuleCandidates(builtModule)) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return builtModule;
}

}  // namespace orvo::host
