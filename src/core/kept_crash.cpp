#include "core/kept_crash.h"

#include <cstring>

#include "platform/report.h"

namespace {

// "\r\ncrash: YYYY-" or at the very start: the first line of a block.
bool holdsCrashBlock(const char* text, std::uint32_t length) {
    constexpr std::uint32_t kPrefix = 7;  // "crash: "
    for (std::uint32_t at = 0; at + kPrefix + 5 <= length; ++at) {
        if ((at != 0 && text[at - 1] != '\n') || std::memcmp(text + at, "crash: ", kPrefix) != 0) continue;
        const char* date = text + at + kPrefix;
        bool digits = true;
        for (int i = 0; i < 4; ++i) digits = digits && date[i] >= '0' && date[i] <= '9';
        if (digits && date[4] == '-') return true;
    }
    return false;
}

constexpr char kLine[] = "\r\nearlier crash: TamrixCrash.log, ";

// N of the report's "earlier crash: TamrixCrash.log, N start(s) ago"; 0 for none.
std::uint32_t startsAgoIn(const char* head, std::uint32_t length) {
    const std::uint32_t prefix = sizeof kLine - 1;
    for (std::uint32_t at = 0; at + prefix < length; ++at) {
        if (std::memcmp(head + at, kLine, prefix) != 0) continue;
        std::uint32_t value = 0, digits = 0;
        for (std::uint32_t i = at + prefix; i < length && digits < 6 && head[i] >= '0' && head[i] <= '9'; ++i, ++digits)
            value = value * 10 + static_cast<std::uint32_t>(head[i] - '0');
        return digits == 0 || digits == 6 ? 0 : value;
    }
    return 0;
}

char headBytes[kEarlierHeadSize];
char tailBytes[kEarlierTailSize];
KeptCrash noted{false, 0};

}  // namespace

KeptCrash keptCrashOf(const char* head, std::uint32_t headLength, const char* tail, std::uint32_t tailLength,
                      bool keptFileExists) {
    if (holdsCrashBlock(tail, tailLength) || holdsCrashBlock(head, headLength)) return KeptCrash{true, 1};
    if (!keptFileExists) return KeptCrash{false, 0};
    const std::uint32_t before = startsAgoIn(head, headLength);
    return KeptCrash{false, before == 0 ? 0 : before + 1};
}

void keepEarlierCrash() {
    std::uint32_t headLength = 0, tailLength = 0;
    noted = KeptCrash{false, 0};
    if (!platformReadEarlierLog(headBytes, sizeof headBytes, &headLength, tailBytes, sizeof tailBytes, &tailLength))
        return;
    noted = keptCrashOf(headBytes, headLength, tailBytes, tailLength, platformKeptCrashExists());
    if (noted.keepNow && !platformKeepEarlierLog()) noted = KeptCrash{false, 0};
}

const KeptCrash& earlierCrash() { return noted; }
