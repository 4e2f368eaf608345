#include "platform/tesseract/InlineOpenMp.h"
#include "platform/tesseract/TesseractTextRecognizer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kestrum;

namespace {

// What a compiled "parallel sections" body does: take sections until none
// is left, then end the construct.
struct Sections {
    std::vector<unsigned> taken;
    // Opens a region of its own inside this section, when not 0.
    unsigned nestedInSection = 0;
    unsigned nestedCount = 0;
    std::vector<unsigned> nestedTaken;
};

void sectionsBody(void* data)
{
    auto* sections = static_cast<Sections*>(data);
    for (unsigned section = InlineOpenMp::sectionsNext(); section != 0; section = InlineOpenMp::sectionsNext()) {
        sections->taken.push_back(section);
        if (section == sections->nestedInSection) {
            Sections nested;
            InlineOpenMp::parallelSections(sectionsBody, &nested, 4, sections->nestedCount, 0);
            sections->nestedTaken = nested.taken;
        }
    }
    InlineOpenMp::sectionsEndNoWait();
}

} // namespace

TEST(InlineOpenMp, SectionsRunOnceEachInOrder)
{
    const struct {
        unsigned count;
        unsigned nestedInSection;
        unsigned nestedCount;
        std::vector<unsigned> taken;
        std::vector<unsigned> nestedTaken;
    } cases[] = {
        {0, 0, 0, {}, {}},
        {1, 0, 0, {1}, {}},
        {4, 0, 0, {1, 2, 3, 4}, {}},
        // A region inside a section leaves the outer one's sections as they were.
        {4, 2, 3, {1, 2, 3, 4}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        Sections sections;
        sections.nestedInSection = c.nestedInSection;
        sections.nestedCount = c.nestedCount;
        InlineOpenMp::parallelSections(sectionsBody, &sections, 4, c.count, 0);
        EXPECT_EQ(sections.taken, c.taken) << "count " << c.count;
        EXPECT_EQ(sections.nestedTaken, c.nestedTaken) << "count " << c.count;
    }
    // Outside a region there is nothing to take.
    EXPECT_EQ(InlineOpenMp::sectionsNext(), 0u);
}

TEST(InlineOpenMp, RegionsRunOnTheCallingThread)
{
    struct Seen {
        int calls = 0;
        std::thread::id thread;
    } seen;
    InlineOpenMp::parallel(
        [](void* data) {
            auto* s = static_cast<Seen*>(data);
            ++s->calls;
            s->thread = std::this_thread::get_id();
        },
        &seen, 8, 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
}

// Debian's Tesseract opens its regions through these four entry points of
// the OpenMP runtime; a recognizer redirects all of them once.
TEST(InlineOpenMp, TheSystemTesseractIsRedirected)
{
    const TesseractTextRecognizer recognizer;
    EXPECT_EQ(InlineOpenMp::install(), 4);
}
