#pragma once
// A shared library opened when it is first needed rather than at the program's start, for the
// parts a start does not use at once (the HTTP stack with its TLS libraries, the sound mixer
// with its decoders): each costs the loader time and memory before the first frame otherwise.
// A library whose code may still run after its owner is done with it (a thread of its own,
// callbacks handed out) stays open for the rest of the run; one its owner knows to be idle is
// closed with it, which unmaps it and what it brought (save the libraries that forbid it).
#include <string>

namespace engine {

class LoadedLibrary {
  public:
    enum class OnDestroy { KeepOpen, Close };
    // Whether Close is honoured. Not under AddressSanitizer: its leak check at exit reads the
    // thread-local storage a closed library had, gone by then, and fails.
    static constexpr bool kCloses =
#if defined(__SANITIZE_ADDRESS__)
        false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        false;
#else
        true;
#endif
#else
        true;
#endif

    // Opens the library by its file name (its soname); check ok().
    explicit LoadedLibrary(const char* name, OnDestroy onDestroy = OnDestroy::KeepOpen);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool ok() const {
        return handle_ != nullptr && missing_.empty();
    }
    // Why it cannot be used: the loader's message, or the first function it lacks.
    const std::string& error() const {
        return missing_.empty() ? error_ : missing_;
    }

    // Points `function` at the library's function `name`; a missing one leaves it null and
    // makes the library not ok.
    template <class F>
    void Bind(F*& function, const char* name) {
        function = reinterpret_cast<F*>(Find(name));
    }

  private:
    void* Find(const char* name);

    void* handle_ = nullptr;
    OnDestroy onDestroy_;
    std::string error_, missing_;
};

}  // namespace engine
