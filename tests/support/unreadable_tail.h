// Bytes laid out so that those from an offset on lie on a page that cannot
// be read, as a module that protects its own pages leaves them: under Windows
// a page of no access, a guard page or one reserved and never committed;
// natively the stand-in's platformReadable is told so.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(TAMRIX_FAKE_HOST)
#include "standin/report.h"
#else
#include <windows.h>
#endif

enum class Unreadable { NoAccess, Guard, Uncommitted };

inline const char* unreadableName(Unreadable kind) {
    return kind == Unreadable::NoAccess ? "no access" : kind == Unreadable::Guard ? "guard page" : "not committed";
}

class UnreadableTail {
public:
    UnreadableTail(const std::vector<std::uint8_t>& bytes, std::uint32_t from, Unreadable kind) : kind_(kind) {
#if defined(TAMRIX_FAKE_HOST)
        copy_ = bytes;
        setStandinUnreadable(copy_.data() + from, static_cast<std::uint32_t>(copy_.size() - from));
        start_ = copy_.data();
#else
        // The head ends where the first page ends; the tail fills the next.
        constexpr std::uint32_t kPage = 0x1000;
        pages_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
        VirtualAlloc(pages_, kind == Unreadable::Uncommitted ? kPage : 2 * kPage, MEM_COMMIT, PAGE_READWRITE);
        std::uint8_t* start = pages_ + kPage - from;
        std::memcpy(start, bytes.data(), kind == Unreadable::Uncommitted ? from : bytes.size());
        start_ = start;
        DWORD was = 0;
        if (kind != Unreadable::Uncommitted)
            VirtualProtect(pages_ + kPage, kPage, kind == Unreadable::Guard ? PAGE_READWRITE | PAGE_GUARD : PAGE_NOACCESS,
                           &was);
        tail_ = pages_ + kPage;
#endif
    }
    ~UnreadableTail() {
#if defined(TAMRIX_FAKE_HOST)
        clearStandinUnreadable();
#else
        VirtualFree(pages_, 0, MEM_RELEASE);
#endif
    }
    UnreadableTail(const UnreadableTail&) = delete;
    UnreadableTail& operator=(const UnreadableTail&) = delete;

    const std::uint8_t* bytes() const { return start_; }

    // Whether the tail is as it was laid out: a guard page that was touched
    // is one no more (natively there is nothing to touch).
    bool untouched() const {
#if defined(TAMRIX_FAKE_HOST)
        return true;
#else
        MEMORY_BASIC_INFORMATION region{};
        VirtualQuery(tail_, &region, sizeof region);
        if (kind_ == Unreadable::Uncommitted) return region.State == MEM_RESERVE;
        return region.Protect == (kind_ == Unreadable::Guard ? PAGE_READWRITE | PAGE_GUARD : PAGE_NOACCESS);
#endif
    }

private:
    Unreadable kind_;
    const std::uint8_t* start_ = nullptr;
#if defined(TAMRIX_FAKE_HOST)
    std::vector<std::uint8_t> copy_;
#else
    std::uint8_t* pages_ = nullptr;
    std::uint8_t* tail_ = nullptr;
#endif
};
