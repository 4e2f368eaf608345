// The whole translation road with the real apertium program behind it.
#include "FutureWait.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "platform/apertium/ApertiumTranslator.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace kestrum;
using kestrum::test::waitFor;

namespace {

// Passes every call on to apertium and remembers the texts of each call.
class RecordingTranslator : public Translator {
public:
    TranslationAvailability availability(const QString& source, const QString& target) const override
    {
        return m_apertium.availability(source, target);
    }
    TranslatorReply translate(const QStringList& texts, const QString& source, const QString& target,
                              std::stop_token stop) const override
    {
        {
            // The lock covers only the append and is released before apertium runs, so calls() can
            // be read while a slow translation is still under way.
            std::lock_guard lock(m_mutex);
            m_calls << texts;
        }
        return m_apertium.translate(texts, source, target, stop);
    }
    QList<QStringList> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    ApertiumTranslator m_apertium;
    // Mutable, like the list below, because translate() and calls() are const and still have to
    // lock and, in translate(), record.
    mutable std::mutex m_mutex;
    mutable QList<QStringList> m_calls;
};

class ApertiumRoadTest : public ::testing::Test {
protected:
    // Order matters here: members are built from top to bottom and destroyed in reverse, so the
    // service goes before the bridge and the bridge before the translator they were given.
    RecordingTranslator translator;
    TagTranslationBridge bridge{translator};
    TranslationService service{translator, bridge};

    std::optional<QString> translate(const QString& text, const QString& from, const QString& to)
    {
        const auto answer = service.translate(text, from, to);
        EXPECT_TRUE(waitFor(answer, 60000));
        // result() on an unfinished future would block, so after a timeout the helper gives
        // nullopt and the test goes on, already marked as failed by the EXPECT above.
        return answer.isFinished() ? answer.result() : std::nullopt;
    }
};

TEST_F(ApertiumRoadTest, EnglishToSpanishAndFrenchToItalian)
{
    // Queued together: the two English texts share one apertium call.
    const auto car = service.translate("the red car", "en", "es");
    const auto house = service.translate("the big house", "en", "es");
    const auto maison = service.translate("la maison", "fr", "it");
    // Each wait has its own 60 seconds. All three must end before any result() below, which would
    // otherwise block.
    ASSERT_TRUE(waitFor(car, 60000) && waitFor(house, 60000) && waitFor(maison, 60000));
    ASSERT_TRUE(car.result().has_value());
    EXPECT_TRUE(car.result()->toLower().contains("coche rojo")) << car.result()->toStdString();
    ASSERT_TRUE(house.result().has_value());
    EXPECT_TRUE(house.result()->toLower().contains("casa")) << house.result()->toStdString();
    ASSERT_TRUE(maison.result().has_value());
    EXPECT_TRUE(maison.result()->toLower().contains("casa")) << maison.result()->toStdString();
    // Checked before the way back below, which would add a third call. One inner list stands for
    // one apertium call, so the English pair must come first and hold both texts in the order they
    // were asked.
    EXPECT_EQ(translator.calls(), QList<QStringList>({{"the red car", "the big house"}, {"la maison"}}));

    // Feeds apertium's own Spanish output back in, so the reverse pair works on whatever wording
    // came out above.
    const auto back = translate(*car.result(), "es", "en");
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->toLower().contains("red car")) << back->toStdString();
    EXPECT_FALSE(service.isPairFailed("en", "es"));
}

TEST_F(ApertiumRoadTest, RussianAndGermanAreAnsweredAtOnce)
{
    for (const auto& [from, to] : QList<std::pair<QString, QString>>{{"ru", "en"}, {"en", "ru"}, {"de", "es"},
                                                                   {"it", "de"}}) {
        const auto answer = service.translate("word", from, to);
        // No waitFor here on purpose: the future has to be finished by the time translate()
        // returns.
        EXPECT_TRUE(answer.isFinished());
        EXPECT_EQ(answer.result(), std::nullopt);
        EXPECT_TRUE(service.isPairFailed(from, to));
    }
    EXPECT_EQ(bridge.queuedCount(), 0);
}

} // namespace
