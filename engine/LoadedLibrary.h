#pragma once
// A shared library opened when it is first needed rather than at the program's start, for the
// parts a start does not use at once (the HTTP stack with its TLS libraries, the sound mixer
// with its decoders): each costs the loader time and memory before the first frame otherwise.
// Once open it stays open for the rest of the run.
#include <string>

namespace engine {

class LoadedLibrary {
  public:
    // Opens the library by its file name (its soname); check ok().
    explicit LoadedLibrary(const char* name);
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool ok() const { return handle_ != nullptr && missing_.empty(); }
    // Why it cannot be used: the loader's message, or the first function it lacks.
    const std::string& error() const { return missing_.empty() ? error_ : missing_; }

    // Points `function` at the library's function `name`; a missing one leaves it null and
    // makes the library not ok.
    template <class F>
    void Bind(F*& function, const char* name) {
        function = reinterpret_cast<F*>(Find(name));
    }

  private:
    void* Find(const char* name);

    void* handle_ = nullptr;
    std::string error_, missing_;
};

}  // namespace engine
