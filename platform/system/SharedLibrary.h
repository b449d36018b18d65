#pragma once

#include <string>

namespace gsd {

// A shared library loaded when first needed rather than with the program, kept until the process
// ends, its functions bound by name. Loaded locally: its symbols stay out of every other library's
// lookups.
class SharedLibrary {
public:
    // Throws std::runtime_error naming the library and why it cannot be loaded.
    explicit SharedLibrary(const char* fileName);

    // Throws std::runtime_error when the library lacks the function.
    template <typename Function>
    void Bind(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(Find(name));
    }

private:
    void* Find(const char* name) const;

    void* mHandle;
    std::string mName;
};

}  // namespace gsd
