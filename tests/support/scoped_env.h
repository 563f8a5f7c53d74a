// Sets or removes environment variables for one test and puts back what was there before.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace orvo::test {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) put(name, value ? value->c_str() : nullptr);
    }

    void set(const std::string& name, const std::string& value) {
        remember(name);
        put(name, value.c_str());
    }
    void unset(const std::string& name) {
        remember(name);
        put(name, nullptr);
    }

private:
    // nullptr removes the variable. The Windows C runtime cannot hold an empty value: setting ""
    // removes it there too.
    static void put(const std::string& name, const char* value) {
#if defined(_WIN32)
        _putenv_s(name.c_str(), value ? value : "");
#else
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
#endif
    }
    void remember(const std::string& name) {
        if (saved_.count(name)) return;
        const char* value = std::getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace orvo::test
