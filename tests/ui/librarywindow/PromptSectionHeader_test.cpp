#include "ui/librarywindow/PromptSectionHeader.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace kestrum;

// A section is shown before its count is known; when the count comes, the
// header keeps its height, so nothing below it moves.
TEST(PromptSectionHeaderTest, TheHeightStaysWhenTheCountComesOrGoes)
{
    PromptSectionHeader header(QStringLiteral("doc.text"));
    header.resize(700, header.sizeHint().height());
    header.show();
    const char* const counts[] = {"", "3 items", "12,345 items", ""};
    int height = -1;
    for (const char* count : counts) {
        SCOPED_TRACE(count);
        header.update(QStringLiteral("Texts"), QString::fromUtf8(count));
        EXPECT_EQ(header.countLabel()->isVisible(), *count != '\0');
        const int now = header.sizeHint().height();
        if (height >= 0) {
            EXPECT_EQ(now, height);
        }
        height = now;
    }
}
