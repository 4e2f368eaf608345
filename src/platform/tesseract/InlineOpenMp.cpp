/*
 * Finds the loaded Tesseract library among the process's ELF objects, looks up the slots through
 * which it calls libgomp, and overwrites them with the replacement functions defined last.
 * install() drives this once: findTesseract() supplies the base address and dynamic section,
 * findSlots() walks the relocations, redirect() unlocks the pages and stores the pointers. From
 * then on a parallel region is a plain call of its body, and a sections region keeps its progress
 * in two thread-local counters that parallelSections() sets and sectionsNext() advances. The
 * library must be loaded before the first install(), whose result is kept.
 */
#include "InlineOpenMp.h"

#include <cstring>
#include <elf.h>
#include <initializer_list>
#include <link.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace kestrum::InlineOpenMp {

namespace {

// The sections of the region that runs on this thread: the next one to hand
// out and how many there are.
thread_local unsigned t_nextSection = 0;
thread_local unsigned t_sectionCount = 0;

extern "C" {
using ParallelFn = void (*)(void (*)(void*), void*, unsigned, unsigned);
using ParallelSectionsFn = void (*)(void (*)(void*), void*, unsigned, unsigned, unsigned);
using SectionsNextFn = unsigned (*)();
using SectionsEndFn = void (*)();
}

// Addresses of the pointers Tesseract calls through, not of the functions themselves; null when no
// relocation names the entry point.
struct Slots {
    void** parallel = nullptr;
    void** parallelSections = nullptr;
    void** sectionsNext = nullptr;
    void** sectionsEndNoWait = nullptr;
    // Another sections entry point than the three above: then the sections
    // are left to libgomp, which must see the whole construct.
    bool otherSections = false;
};

// The relro bounds are absolute addresses, end excluded; both stay 0 when the library has no such
// segment, so no slot falls inside.
struct Library {
    ElfW(Addr) base = 0;
    const ElfW(Dyn) * dynamic = nullptr;
    ElfW(Addr) relroStart = 0;
    ElfW(Addr) relroEnd = 0;
};

// Returning 1 stops dl_iterate_phdr() at the first match and becomes its result, so a result of 0
// means no object matched.
int findTesseract(dl_phdr_info* info, size_t, void* data)
{
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libtesseract.so"))
        return 0;
    auto* library = static_cast<Library*>(data);
    library->base = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_DYNAMIC)
            library->dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
        else if (header.p_type == PT_GNU_RELRO) {
            library->relroStart = info->dlpi_addr + header.p_vaddr;
            library->relroEnd = library->relroStart + header.p_memsz;
        }
    }
    return 1;
}

// The exact names must be compared before the prefixes, which would match them too.
// GOMP_sections_start, for one, reaches the last branch and sets the flag.
void noteSlot(Slots& found, const char* name, void** slot)
{
    if (std::strcmp(name, "GOMP_parallel") == 0)
        found.parallel = slot;
    else if (std::strcmp(name, "GOMP_parallel_sections") == 0)
        found.parallelSections = slot;
    else if (std::strcmp(name, "GOMP_sections_next") == 0)
        found.sectionsNext = slot;
    else if (std::strcmp(name, "GOMP_sections_end_nowait") == 0)
        found.sectionsEndNoWait = slot;
    else if (std::strncmp(name, "GOMP_sections", 13) == 0 || std::strncmp(name, "GOMP_parallel_sections", 22) == 0)
        found.otherSections = true;
}

Slots findSlots(const Library& library)
{
    Slots found;
    // The loader has made some of these addresses absolute, not all
    // versions the same ones.
    const auto address = [&](ElfW(Addr) value) { return value < library.base ? value + library.base : value; };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    ElfW(Addr) jumps = 0, jumpsSize = 0, data = 0, dataSize = 0;
    for (const ElfW(Dyn)* d = library.dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(address(d->d_un.d_ptr)); break;
        case DT_STRTAB: names = reinterpret_cast<const char*>(address(d->d_un.d_ptr)); break;
        case DT_JMPREL: jumps = address(d->d_un.d_ptr); break;
        case DT_PLTRELSZ: jumpsSize = d->d_un.d_val; break;
        case DT_RELA: data = address(d->d_un.d_ptr); break;
        case DT_RELASZ: dataSize = d->d_un.d_val; break;
        default: break;
        }
    }
    if (!symbols || !names)
        return found;
    // An imported function can have its slot in either table: a jump slot for calls through the
    // PLT, a GLOB_DAT entry for an address loaded from the global offset table. A table the
    // library lacks has address 0 and is skipped.
    const auto scan = [&](ElfW(Addr) table, ElfW(Addr) size, bool jumpSlots) {
        const auto* relocation = reinterpret_cast<const ElfW(Rela)*>(table);
        for (size_t i = 0; table && i < size / sizeof(ElfW(Rela)); ++i) {
            const auto type = ELF64_R_TYPE(relocation[i].r_info);
#if defined(__x86_64__)
            const bool functionSlot = jumpSlots ? type == R_X86_64_JUMP_SLOT : type == R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
            const bool functionSlot = jumpSlots ? type == R_AARCH64_JUMP_SLOT : type == R_AARCH64_GLOB_DAT;
#else
            const bool functionSlot = false;
#endif
            if (!functionSlot)
                continue;
            // The relocation gives a symbol index, the symbol an offset into the string table.
            // r_offset is relative to the load base.
            const char* name = names + symbols[ELF64_R_SYM(relocation[i].r_info)].st_name;
            noteSlot(found, name, reinterpret_cast<void**>(library.base + relocation[i].r_offset));
        }
    };
    scan(jumps, jumpsSize, true);
    scan(data, dataSize, false);
    return found;
}

// Points each slot at its function, all or none: a sections region begun
// in libgomp must hand out its sections there too. Slots the loader filled
// at start are read-only afterwards and are made so again.
bool redirect(const Library& library, const std::initializer_list<std::pair<void**, void*>> targets)
{
    const auto page = static_cast<ElfW(Addr)>(::sysconf(_SC_PAGESIZE));
    // mprotect() wants a page-aligned address: with pages of 4096 bytes, a slot at 0x12348 gives
    // 0x12000.
    const auto pageOf = [&](void** slot) {
        return reinterpret_cast<void*>(reinterpret_cast<ElfW(Addr)>(slot) & ~(page - 1));
    };
    const auto restore = [&](void** slot) {
        const auto at = reinterpret_cast<ElfW(Addr)>(slot);
        if (at >= library.relroStart && at < library.relroEnd)
            ::mprotect(pageOf(slot), page, PROT_READ);
    };
    // The first failure stops further unlocking and keeps every slot unwritten.
    bool writable = true;
    for (const auto& [slot, function] : targets)
        writable = writable && ::mprotect(pageOf(slot), page, PROT_READ | PROT_WRITE) == 0;
    if (writable) {
        // Other threads may be calling through a slot meanwhile; the atomic store lets them load
        // either the old pointer or the new one, never a mix.
        for (const auto& [slot, function] : targets)
            __atomic_store_n(slot, function, __ATOMIC_RELEASE);
    }
    // Runs only after the last store: slots can share a page, and locking it for one would make
    // the store to the next fault.
    for (const auto& [slot, function] : targets)
        restore(slot);
    return writable;
}

int redirectTesseract()
{
    Library library;
    if (::dl_iterate_phdr(findTesseract, &library) == 0 || !library.dynamic)
        return 0;
    const Slots found = findSlots(library);
    int redirected = 0;
    if (found.parallel
        && redirect(library, {{found.parallel, reinterpret_cast<void*>(static_cast<ParallelFn>(&parallel))}}))
        redirected += 1;
    // The slots are stored in the order listed, parallelSections last, so a region that starts in
    // the replacement finds the other two already in place.
    if (found.parallelSections && found.sectionsNext && found.sectionsEndNoWait && !found.otherSections
        && redirect(
            library,
            {{found.sectionsNext, reinterpret_cast<void*>(static_cast<SectionsNextFn>(&sectionsNext))},
             {found.sectionsEndNoWait, reinterpret_cast<void*>(static_cast<SectionsEndFn>(&sectionsEndNoWait))},
             {found.parallelSections, reinterpret_cast<void*>(static_cast<ParallelSectionsFn>(&parallelSections))}}))
        redirected += 3;
    return redirected;
}

} // namespace

// The result is 0, 1, 3 or 4, as the sections functions count together. Threads that call during
// the first run wait for it in call_once.
int install()
{
    static std::once_flag once;
    static int redirected = 0;
    std::call_once(once, [] { redirected = redirectTesseract(); });
    return redirected;
}

void parallel(void (*body)(void*), void* data, unsigned, unsigned)
{
    body(data);
}

// The body itself asks sectionsNext() for its work, so the counters must be set before it is
// called.
void parallelSections(void (*body)(void*), void* data, unsigned, unsigned count, unsigned)
{
    // A region inside a section has sections of its own.
    const unsigned next = t_nextSection;
    const unsigned total = t_sectionCount;
    t_nextSection = 1;
    t_sectionCount = count;
    body(data);
    t_nextSection = next;
    t_sectionCount = total;
}

// Sections are numbered from 1 and 0 ends the body's loop: a count of 3 gives 1, 2, 3, then 0.
// Outside a region both counters are 0, which also gives 0.
unsigned sectionsNext()
{
    if (t_nextSection == 0 || t_nextSection > t_sectionCount)
        return 0;
    return t_nextSection++;
}

// No other thread has to be waited for, and parallelSections() puts the counters back itself.
void sectionsEndNoWait() { }

} // namespace kestrum::InlineOpenMp
