#pragma once
// A few costly objects (compression states, large buffers) kept between jobs and shared by every
// thread: a job takes one that suits it and gives it back when done.
// Not thread_local: in these builds a thread_local's destructor runs after its storage is freed
// at thread exit, so freeing what it owns corrupts the heap (and pooled threads do exit).
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace rtl {

template <class T>
class KeptObjects {
public:
    explicit KeptObjects(std::size_t max) : max_(max) {}

    // The most recently given object for which `suits` is true, taken out of the store.
    template <class Suits>
    std::optional<T> Take(Suits suits) {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
            if (!suits(*it)) continue;
            std::optional<T> taken(std::move(*it));
            kept_.erase(std::next(it).base());
            return taken;
        }
        return std::nullopt;
    }

    // Keeps `object` for a later Take; beyond the limit the oldest goes.
    void Give(T object) {
        std::lock_guard<std::mutex> guard(lock_);
        kept_.push_back(std::move(object));
        if (kept_.size() > max_) kept_.erase(kept_.begin());
    }

private:
    std::mutex lock_;
    std::vector<T> kept_;
    const std::size_t max_;
};

}  // namespace rtl
