/*
 * Words a fault's facts as log lines, appending them to a CrashText that the caller owns. A block
 * is built by composeCrashHead, then composeCrashRepeats for a fault seen before, then
 * composeCrashTail. The tail, the outcome line and the repeat count begin with the same words, so
 * lines written at different times can be matched by fault number and thread. Addresses are named
 * by place, which tries the most specific owner first. Nothing here keeps state between calls.
 */
#include "core/crash_report.h"

#include "core/function_table.h"
#include "core/hook_trace.h"
#include "core/startup_notes.h"
#include "core/startup_report.h"

namespace {

struct CodeName {
    std::uint32_t code;
    const char* name;
};
constexpr CodeName kCodeNames[] = {
    {0xC0000005, "access violation"},
    {0xC0000006, "in-page error"},
    {0xC000001D, "illegal instruction"},
    {0xC0000096, "privileged instruction"},
    {0xC0000094, "integer divide by zero"},
    {0xC0000095, "integer overflow"},
    {0xC00000FD, "stack overflow"},
    {0xC000008C, "array bounds exceeded"},
    {0xC000008D, "floating-point denormal operand"},
    {0xC000008E, "floating-point divide by zero"},
    {0xC000008F, "floating-point inexact result"},
    {0xC0000090, "floating-point invalid operation"},
    {0xC0000091, "floating-point overflow"},
    {0xC0000092, "floating-point stack check"},
    {0xC0000093, "floating-point underflow"},
    {0xC0000025, "non-continuable exception"},
    {0xC0000026, "invalid disposition"},
    {0xC0000409, "stack buffer overrun"},
    {0xC0000374, "heap corruption"},
    {0x80000001, "guard page"},
    {0x80000002, "datatype misalignment"},
    {0x80000003, "breakpoint"},
    {0x80000004, "single step"},
    {0xE06D7363, "C++ exception"},
};

const char* codeName(std::uint32_t code) {
    for (const CodeName& known : kCodeNames)
        if (known.code == code) return known.name;
    // A code outside the table is still identified, since the head prints its number next to this
    // word.
    return "exception";
}

// Compares the distance from base instead of computing base + size, which could overflow for an
// image near the top of the address space. With base 0x10000000 and size 0x5000, 0x10004FFF is
// inside and 0x10005000 is not; size 0 holds nothing.
bool holds(HostAddr base, std::uint32_t size, HostAddr address) { return address >= base && address - base < size; }

const ModuleSpan* moduleHolding(const CrashPlaces& places, HostAddr address) {
    for (std::uint32_t i = 0; i < places.moduleCount; ++i)
        if (holds(places.modules[i].base, places.modules[i].size, address)) return &places.modules[i];
    return nullptr;
}

void version(CrashText& text, const CrashPlaces& places, const ModuleSpan& module) {
    FileVersion v;
    // v is read only after versionOf returned true; it has no initial value.
    if (places.versionOf == nullptr || !places.versionOf(module, &v)) {
        text.text(" (no version)");
        return;
    }
    text.text(" (version ").decimal(v[0]).text(".").decimal(v[1]).text(".").decimal(v[2]).text(".").decimal(v[3]);
    text.text(")");
}

// Where an address lies, with the other module's version where asked.
void place(CrashText& text, const CrashPlaces& places, HostAddr address, bool withVersion) {
    if (holds(places.ownBase, places.ownSize, address)) {
        // An address 0x1234 into the image, in a function that starts at 0x1200, prints that
        // function's name and +0x34. Where the table gives no name, the offset from the image base
        // is printed instead.
        const std::uint32_t rva = address - places.ownBase;
        const FunctionAt function = moduleFunctionAt(rva);
        if (function.name != nullptr) text.text("Tamrix.dll!").text(function.name).text("+").hex(function.offset);
        else text.text("Tamrix.dll+").hex(rva);
        return;
    }
    // Must come before the main image's test: a patched address inside the game's image would
    // otherwise be reported as the game's own code.
    if (const StepNote* step = stepThatWrote(address)) {
        const char* group = patchGroupName(step->step);
        text.text("the game's code at ").hex(address).text(", in bytes Tamrix.dll patched (");
        // A step that belongs to no named group is shown under its own name.
        text.text(group != nullptr ? group : step->step).text(")");
        return;
    }
    // With the main image unknown, an address in it can still be found in the module list below.
    if (places.mainImage != nullptr && holds(places.mainImage->base, places.mainImage->size, address)) {
        text.text("the game's own code at ").hex(address).text(" (").text(places.mainImage->name).text("+");
        text.hex(address - places.mainImage->base).text(")");
        return;
    }
    if (const ModuleSpan* module = moduleHolding(places, address)) {
        text.text(module->name).text("+").hex(address - module->base);
        // Asked for only at the fault's own address; the stack lines go without versions.
        if (withVersion) version(text, places, *module);
        return;
    }
    text.hex(address).text(" (in no loaded module)");
}

void accessLine(CrashText& text, const CrashFacts& facts) {
    // Only these two codes carry an access kind and a data address as their first two parameters.
    // For 0xC0000005 with parameters 1 and 0x10 the head reads "access violation (0xC0000005)
    // writing 0x10".
    if (facts.code != 0xC0000005 && facts.code != 0xC0000006) return;
    // With fewer than two parameters the line is left as it stands, so that no unset value is
    // printed.
    if (facts.parameterCount < 2) return;
    const std::uint32_t kind = facts.parameters[0];
    // Windows reports 0 for a read, 1 for a write and 8 for an execution that data execution
    // prevention stopped.
    text.text(kind == 0 ? " reading " : kind == 1 ? " writing " : kind == 8 ? " executing " : " at ");
    text.hex(facts.parameters[1]);
}

void registerLine(CrashText& text, const CrashFacts& facts) {
    const struct {
        const char* name;
        std::uint32_t value;
    } registers[] = {{"EAX", facts.eax}, {"EBX", facts.ebx}, {"ECX", facts.ecx}, {"EDX", facts.edx},
                     {"ESI", facts.esi}, {"EDI", facts.edi}, {"EBP", facts.ebp}, {"ESP", facts.esp},
                     {"EIP", facts.eip}, {"EFLAGS", facts.eflags}};
    text.line("registers");
    // Eight digits each, so that 0x1F in EAX shows as EAX=0x0000001F.
    for (const auto& r : registers) text.text(" ").text(r.name).text("=").hex(r.value, 8);
    text.endLine();
}

void hookLine(CrashText& text, const CrashFacts& facts) {
    // Null both for a thread that entered no hook and for a slot value out of range; either way
    // the line says "none".
    const HookNames* hook = hookNames(facts.lastHook);
    text.line("last hook on this thread: ");
    if (hook == nullptr) text.text("none");
    else text.text("the ").text(hook->hook).text(" (").text(hook->function).text(")");
    // The cast prints the clock as an unsigned count, so a value past 2^31 ms shows no minus sign.
    if (facts.clockKnown) text.text(", host clock ").decimal(static_cast<std::uint32_t>(facts.hostClockMs)).text(" ms");
    text.endLine();
}

}  // namespace

bool crashIsModules(const CrashPlaces& places, HostAddr address) {
    return holds(places.ownBase, places.ownSize, address) || stepThatWrote(address) != nullptr;
}

bool crashIsInSomeModule(const CrashPlaces& places, HostAddr address) {
    // The module's own image is tested apart from the list, so the answer does not depend on the
    // list including it.
    return holds(places.ownBase, places.ownSize, address) || moduleHolding(places, address) != nullptr;
}

void composeCrashHead(CrashText& text, const CrashFacts& facts, const CrashPlaces& places) {
    const LocalTime& t = facts.time;
    // The empty text gives just the "crash: " prefix, and the zero-padded fields follow it.
    text.line("").decimal(t.year, 4).text("-").decimal(t.month, 2).text("-").decimal(t.day, 2).text(" ");
    text.decimal(t.hour, 2).text(":").decimal(t.minute, 2).text(":").decimal(t.second, 2).text(" ");
    text.text(codeName(facts.code)).text(" (").hex(facts.code, 8).text(")");
    accessLine(text, facts);
    text.text(", thread ").decimal(facts.thread).text(", fault ").decimal(facts.number);
    text.endLine();

    text.line("at ");
    place(text, places, facts.address, true);
    text.endLine();
    registerLine(text, facts);
    hookLine(text, facts);
    if (facts.returnCount == 0) text.line("stack: no return addresses found").endLine();
    // The first chained entries come from the frame-pointer chain, the others from the stack scan,
    // and the wording keeps them apart. With returnCount 5 and chained 2, entries 0 and 1 are
    // "stack:" and 2 to 4 "also on the stack:". returnCount must not exceed kCrashReturnAddresses.
    for (std::uint32_t i = 0; i < facts.returnCount; ++i) {
        text.line(i < facts.chained ? "stack: " : "also on the stack: ");
        place(text, places, facts.returns[i], false);
        text.endLine();
    }
}

namespace {

void clock(CrashText& text, const LocalTime& t) {
    text.decimal(t.hour, 2).text(":").decimal(t.minute, 2).text(":").decimal(t.second, 2);
}

// Neither begins nor ends a line, because its callers set it inside lines of their own.
void repeatsText(CrashText& text, const CrashRepeats& repeats) {
    text.text("the same fault ").decimal(repeats.count).text(" times, first at ");
    clock(text, repeats.first);
    text.text(", last at ");
    clock(text, repeats.last);
}

// Leaves the line open for the caller to finish with endLine. A change of wording here changes the
// tail, the outcome and the repeat count together, which keeps them matching.
CrashText& tie(CrashText& text, std::uint32_t number, std::uint32_t thread) {
    return text.line("fault ").decimal(number).text(" of thread ").decimal(thread).text(": ");
}

}  // namespace

void composeCrashRepeats(CrashText& text, const CrashRepeats& repeats) {
    text.line("");
    repeatsText(text, repeats);
    text.text(" (this block is the last one's)");
    text.endLine();
}

void composeCrashRepeatCount(CrashText& text, std::uint32_t number, std::uint32_t thread, const CrashRepeats& repeats) {
    repeatsText(tie(text, number, thread), repeats);
    // The comparison keeps the unsigned subtraction from wrapping: 12 seen and 3 written give 9,
    // and a written above count gives 0.
    const std::uint32_t notWritten = repeats.count > repeats.written ? repeats.count - repeats.written : 0;
    text.text("; ").decimal(notWritten).text(" of them not written");
    text.endLine();
}

void composeCrashTail(CrashText& text, std::uint32_t number, std::uint32_t thread, CrashSeen seen) {
    tie(text, number, thread)
        .text(seen == CrashSeen::FirstChance ? "seen as it happened" : "not caught by the game")
        .text("; what came of it follows in a line of its own");
    text.endLine();
}

void composeCrashOutcome(CrashText& text, std::uint32_t number, std::uint32_t thread, CrashOutcome outcome,
                         const CrashRepeats* repeats) {
    // The switch has no default, so a compiler can warn when a new outcome has no sentence. A
    // value outside the enum leaves this null, which CrashText::text skips, and the line still
    // ends properly.
    const char* said = nullptr;
    switch (outcome) {
        case CrashOutcome::ProcessEnding: said = "the process is ending (the fault was not caught)"; break;
        case CrashOutcome::ResumedByFilter:
            said = "the game went on (the filter that was there before Tamrix.dll's resumed it)";
            break;
        case CrashOutcome::GameWentOn: said = "the game went on (it caught the fault)"; break;
        case CrashOutcome::StillRunning:
            said = "the thread caught its fault and was still running when the process ended";
            break;
        case CrashOutcome::EndedUnknown:
            said = "the process ended before it was known whether the game caught the fault";
            break;
        case CrashOutcome::AnotherFaultUnknown:
            said = "another fault came on the thread before it was known whether the game caught this one";
            break;
        case CrashOutcome::UnloadedUnknown:
            said = "Tamrix.dll was unloaded before it was known whether the game caught the fault";
            break;
        // An interim statement: a later line with the same fault and thread numbers can say how it
        // ended.
        case CrashOutcome::OverFilterCalled:
            said = "a filter put in place over Tamrix.dll's called it; what came of the fault is not known yet";
            break;
        case CrashOutcome::OverFilterWentOn:
            said = "the game went on (after the filter put in place over Tamrix.dll's)";
            break;
        case CrashOutcome::OverFilterEnded:
            said = "the process is ending (the filter put in place over Tamrix.dll's did not resume the fault)";
            break;
        case CrashOutcome::OverFilterEndedUnknown:
            said = "the process ended before it was known whether the filter put in place over Tamrix.dll's "
                   "resumed the fault";
            break;
    }
    tie(text, number, thread).text(said);
    // A count of 1 is the fault itself, so it adds nothing to the line.
    if (repeats != nullptr && repeats->count > 1) {
        text.text("; ");
        repeatsText(text, *repeats);
    }
    text.endLine();
}
