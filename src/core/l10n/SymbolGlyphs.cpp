/*
 * Translates symbol names into glyphs of the Material icon font. A constant array holds the
 * mapping, and the first query turns it into a hash that all queries share from then on. A caller
 * that draws a symbol needs two answers for the same name: the code point to draw and the rotation
 * to apply to it. For "sidebar.leading" these are 0xF114 and 180 degrees. A name without a row
 * gives no code point, an empty Material name and a rotation of 0.
 */
#include "SymbolGlyphs.h"

#include <QHash>
#include <algorithm>

namespace kestrum {
namespace {

// One row of the constant array. The rows are written as positional initialisers, so reordering
// the members would change the meaning of every row, and a new member belongs at the end with a
// default value. The names are plain character pointers because the array is constexpr and must be
// built at compile time; the conversion to QString waits until the hash is filled.
struct Glyph {
    // The lookup key, which has to be unique among the rows. Variants such as "heart" and
    // "heart.fill" are separate keys, and each needs its own row.
    const char* symbol;
    // The icon's name in the font. It does not have to be unique: "gearshape" and "gearshape.fill"
    // both map to "settings", so a symbol cannot be recovered from its Material name. Nothing here
    // checks it against the code point, so the two must be changed together.
    const char* material;
    // The value that selects the glyph when text is drawn in the icon font. The values in the
    // array all lie in the Unicode private use area, from 0xE000 to 0xF8FF, so they mean nothing
    // in an ordinary text font, and each fits in one UTF-16 unit.
    char32_t codepoint;
    // Rows that leave this out stay upright. A negative value turns counter-clockwise:
    // "line.diagonal" takes a horizontal bar and turns it by -45, which makes a line rising to the
    // right.
    int rotation = 0; // degrees, clockwise
};

// Symbol name, nearest Material icon, its code point in MaterialIcons-Regular
// and, where no icon has the right direction, a turn.
// Outline variants stand for the symbols without ".fill" where the font has one.
constexpr Glyph kGlyphs[] = {
    {"1.magnifyingglass",                       "youtube_searched_for",    0xE8FA},
    {"airplane",                                "flight",                  0xE539},
    {"app",                                     "web_asset",               0xE069},
    {"app.badge",                               "app_registration",        0xEF40},
    {"app.fill",                                "web_asset",               0xE069},
    {"archivebox",                              "inventory_2",             0xE1A1},
    {"archivebox.fill",                         "archive",                 0xE149},
    {"arrow.clockwise",                         "refresh",                 0xE5D5},
    {"arrow.down",                              "arrow_downward",          0xE5DB},
    {"arrow.down.circle",                       "arrow_circle_down",       0xF181},
    {"arrow.down.to.line.compact",              "vertical_align_bottom",   0xE258},
    {"arrow.triangle.2.circlepath",             "sync",                    0xE627},
    {"arrow.triangle.branch",                   "call_split",              0xE0B6},
    {"arrow.up.arrow.down",                     "swap_vert",               0xE8D5},
    {"arrow.up.doc",                            "upload_file",             0xE9FC},
    {"arrow.up.forward.app",                    "open_in_new",             0xE89E},
    {"arrow.up.left.and.arrow.down.right",      "open_in_full",            0xF1CE},
    {"arrow.up.right",                          "north_east",              0xF1E1},
    {"arrow.uturn.backward",                    "undo",                    0xE166},
    {"atom",                                    "science",                 0xEA4B},
    {"bitcoinsign.circle.fill",                 "currency_bitcoin",        0xEBC5},
    {"bold",                                    "format_bold",             0xE238},
    {"book.closed.fill",                        "book",                    0xE865},
    {"book.fill",                               "menu_book",               0xEA19},
    {"brain.head.profile",                      "psychology",              0xEA4A},
    {"briefcase.fill",                          "work",                    0xE8F9},
    {"bubble.left.and.bubble.right",            "forum",                   0xE0BF},
    {"bubble.left.and.bubble.right.fill",       "forum",                   0xE0BF},
    {"bubble.left.fill",                        "chat_bubble",             0xE0CA},
    {"calendar",                                "calendar_today",          0xE935},
    {"calendar.day.timeline.left",              "date_range",              0xE916},
    {"calendar.day.timeline.right",             "event",                   0xE878},
    {"camera.viewfinder",                       "center_focus_strong",     0xE3B4},
    {"car.fill",                                "directions_car",          0xE531},
    {"cart.fill",                               "shopping_cart",           0xE8CC},
    {"character",                               "title",                   0xE264},
    {"character.bubble",                        "translate",               0xE8E2},
    {"character.bubble.fill",                   "translate",               0xE8E2},
    {"chart.bar",                               "bar_chart",               0xE26B},
    {"chart.bar.fill",                          "leaderboard",             0xF20C},
    {"chart.bar.xaxis",                         "insert_chart",            0xE24B},
    {"checklist",                               "checklist",               0xE6B1},
    {"checkmark",                               "check",                   0xE5CA},
    {"checkmark.circle.fill",                   "check_circle",            0xE86C},
    {"checkmark.seal.fill",                     "verified",                0xEF76},
    {"chevron.down",                            "expand_more",             0xE5CF},
    {"chevron.left",                            "chevron_left",            0xE5CB},
    {"chevron.left.forwardslash.chevron.right", "code",                    0xE86F},
    {"chevron.right",                           "chevron_right",           0xE5CC},
    {"chevron.up.chevron.down",                 "unfold_more",             0xE5D7},
    {"circle",                                  "radio_button_unchecked",  0xE836},
    {"cloud.fill",                              "cloud",                   0xE2BD},
    {"cloud.sun.fill",                          "wb_sunny",                0xE430},
    {"creditcard.fill",                         "credit_card",             0xE870},
    {"curlybraces",                             "data_object",             0xEAD3},
    {"cylinder.split.1x2",                      "storage",                 0xE1DB},
    {"display",                                 "desktop_windows",         0xE30C},
    {"doc.on.doc",                              "content_copy",            0xE14D},
    {"doc.richtext",                            "feed",                    0xF009},
    {"doc.text",                                "article",                 0xEF42},
    {"doc.text.fill",                           "description",             0xE873},
    {"doc.text.magnifyingglass",                "find_in_page",            0xE880},
    {"dollarsign.circle.fill",                  "monetization_on",         0xE263},
    {"envelope.fill",                           "email",                   0xE0BE},
    {"exclamationmark.circle.fill",             "error",                   0xE000},
    {"exclamationmark.triangle.fill",           "warning",                 0xE002},
    {"externaldrive.connected.to.line.below",   "backup",                  0xE864},
    {"eye",                                     "visibility",              0xE8F4},
    {"face.smiling.fill",                       "sentiment_very_satisfied", 0xE815},
    {"figure.child",                            "boy",                     0xEB67},
    {"figure.run",                              "directions_run",          0xE566},
    {"film.fill",                               "movie",                   0xE02C},
    {"flame",                                   "whatshot",                0xE80E},
    {"flame.fill",                              "local_fire_department",   0xEF55},
    {"folder",                                  "folder_open",             0xE2C8},
    {"folder.fill",                             "folder",                  0xE2C7},
    {"fork.knife",                              "restaurant",              0xE56C},
    {"gamecontroller.fill",                     "sports_esports",          0xEA28},
    {"gearshape",                               "settings",                0xE8B8},
    {"gearshape.fill",                          "settings",                0xE8B8},
    {"gift.fill",                               "card_giftcard",           0xE8F6},
    {"globe",                                   "language",                0xE894},
    {"graduationcap.fill",                      "school",                  0xE80C},
    {"hand.thumbsup.fill",                      "thumb_up",                0xE8DC},
    {"hand.wave.fill",                          "waving_hand",             0xE766},
    {"heart",                                   "favorite_border",         0xE87E},
    {"heart.fill",                              "favorite",                0xE87D},
    {"house.fill",                              "home",                    0xE88A},
    {"iphone",                                  "smartphone",              0xE32C},
    {"italic",                                  "format_italic",           0xE23F},
    {"leaf.fill",                               "eco",                     0xEA35},
    {"lightbulb.fill",                          "lightbulb",               0xE0F0},
    {"line.diagonal",                           "horizontal_rule",         0xF108, -45},
    {"lineweight",                              "line_weight",             0xE91A},
    {"link",                                    "link",                    0xE157},
    {"lock.fill",                               "lock",                    0xE897},
    {"magnifyingglass",                         "search",                  0xE8B6},
    {"megaphone.fill",                          "campaign",                0xEF49},
    {"message.fill",                            "message",                 0xE0C9},
    {"minus.magnifyingglass",                   "zoom_out",                0xE900},
    {"music.note",                              "music_note",              0xE405},
    {"network",                                 "hub",                     0xE9F4},
    {"newspaper.fill",                          "newspaper",               0xEB81},
    {"paintbrush.fill",                         "brush",                   0xE3AE},
    {"paintpalette.fill",                       "palette",                 0xE40A},
    {"pawprint.fill",                           "pets",                    0xE91D},
    {"pencil",                                  "edit",                    0xE3C9},
    {"pencil.tip.crop.circle",                  "draw",                    0xE746},
    {"person.2.fill",                           "people",                  0xE7FB},
    {"person.3.fill",                           "groups",                  0xF233},
    {"person.crop.circle.badge.questionmark",   "person_search",           0xF106},
    {"person.fill",                             "person",                  0xE7FD},
    {"phone.fill",                              "phone",                   0xE0CD},
    {"photo",                                   "crop_original",           0xE3C4},
    {"photo.fill",                              "photo",                   0xE410},
    {"photo.on.rectangle.angled",               "photo_library",           0xE413},
    {"play.rectangle.fill",                     "smart_display",           0xF06A},
    {"plus",                                    "add",                     0xE145},
    {"plus.magnifyingglass",                    "zoom_in",                 0xE8FF},
    {"power",                                   "power_settings_new",      0xE8AC},
    {"questionmark.circle",                     "help_outline",            0xE8FD},
    {"questionmark.circle.fill",                "help",                    0xE887},
    {"quote.opening",                           "format_quote",            0xE244},
    {"rectangle",                               "crop_square",             0xE3C6},
    {"rectangle.grid.1x2",                      "view_agenda",             0xE8E9},
    {"rocket.fill",                             "rocket_launch",           0xEB9B},
    {"safari.fill",                             "explore",                 0xE87A},
    {"scroll.fill",                             "history_edu",             0xEA3E},
    {"sidebar.leading",                         "view_sidebar",            0xF114, 180},
    {"sparkles",                                "auto_awesome",            0xE65F},
    {"square.and.arrow.down",                   "save_alt",                0xE171},
    {"square.grid.2x2",                         "grid_view",               0xE9B0},
    {"square.grid.2x2.fill",                    "dashboard",               0xE871},
    {"square.grid.3x3",                         "apps",                    0xE5C3},
    {"square.stack.3d.up",                      "layers",                  0xE53B},
    {"star",                                    "star_border",             0xE83A},
    {"star.fill",                               "star",                    0xE838},
    {"strikethrough",                           "format_strikethrough",    0xE246},
    {"tag",                                     "sell",                    0xF05B},
    {"tag.fill",                                "local_offer",             0xE54E},
    {"tag.slash",                               "label_off",               0xE9B6},
    {"target",                                  "adjust",                  0xE39E},
    {"terminal.fill",                           "terminal",                0xEB8E},
    {"text.badge.plus",                         "post_add",                0xEA20},
    {"text.below.photo",                        "art_track",               0xE060},
    {"text.quote",                              "notes",                   0xE26C},
    {"textformat",                              "text_format",             0xE165},
    {"trash",                                   "delete",                  0xE872},
    {"tray.and.arrow.up",                       "unarchive",               0xE169},
    {"tray.full",                               "inbox",                   0xE156},
    {"tray.full.fill",                          "all_inbox",               0xE97F},
    {"wand.and.stars",                          "auto_fix_high",           0xE663},
    {"xmark",                                   "close",                   0xE5CD},
    {"xmark.circle",                            "highlight_off",           0xE888},
    {"xmark.circle.fill",                       "cancel",                  0xE5C9},
};

// What the hash stores for a symbol. It is the row without its symbol, which has become the key,
// and with the Material name already converted, so a query does not build a new string each time.
struct Entry {
    QString material;
    char32_t codepoint;
    // Has no default of its own. The hash builds its answer for an unknown key by
    // value-initialisation, which sets this and the code point to 0.
    int rotation;
};

// The single access point to the mapping for every query below. It returns the same object each
// time, and the const reference keeps callers from changing it.
const QHash<QString, Entry>& table()
{
    // Built by the first query, whichever method makes it. The language guarantees that concurrent
    // first calls wait for one initialisation, and since the hash is const afterwards, later
    // lookups from several threads need no lock.
    static const QHash<QString, Entry> map = [] {
        QHash<QString, Entry> m;
        // Makes room for all rows in advance, so the hash does not have to grow and rehash while
        // it is filled.
        m.reserve(int(std::size(kGlyphs)));
        // Insertion replaces an existing key, so if two rows had the same symbol the later one
        // would win without any notice. Apart from that the order of the rows has no effect on
        // lookups. The names are read as Latin-1, which suits them because they are plain ASCII; a
        // name with other characters would need a different conversion.
        for (const Glyph& g : kGlyphs)
            m.insert(QString::fromLatin1(g.symbol), Entry{QString::fromLatin1(g.material), g.codepoint, g.rotation});
        return m;
    }();
    return map;
}

} // namespace

// Names are compared whole and with case. "heart" is found but "Heart" is not, and an unlisted
// variant such as "heart.circle" does not fall back to its base name. This is also the direct way
// to tell an unknown symbol from one that merely has no rotation.
bool SymbolGlyphs::contains(const QString& symbol)
{
    return table().contains(symbol);
}

// The one query whose result type marks an unknown symbol, so the caller has to decide what to
// draw instead. For "star" it gives 0xE83A, and for an empty name, which has no row, nothing.
std::optional<char32_t> SymbolGlyphs::codepoint(const QString& symbol)
{
    const auto it = table().constFind(symbol);
    // The iterator may be dereferenced only after this test. Comparing it with the end from a
    // second table() call is valid because both calls return the same hash.
    if (it == table().cend())
        return std::nullopt;
    return it->codepoint;
}

// An unknown symbol gives an empty string, taken from the default entry that the hash returns for
// a key it lacks. The array has no row with an empty Material name, so an empty result does mean
// unknown.
QString SymbolGlyphs::materialName(const QString& symbol)
{
    return table().value(symbol).material;
}

// In degrees clockwise, to be applied to the glyph from codepoint(). The result 0 is ambiguous: it
// stands for an upright glyph as well as for an unknown symbol. Only "line.diagonal" with -45 and
// "sidebar.leading" with 180 give another value.
int SymbolGlyphs::rotation(const QString& symbol)
{
    return table().value(symbol).rotation;
}

// Builds and sorts a new list on every call, so a caller that needs it repeatedly does better to
// keep the result. The list is a copy and can be changed freely.
QStringList SymbolGlyphs::symbols()
{
    QStringList names = table().keys();
    // A hash has no defined key order, and it can differ from one run to the next, so sorting
    // makes the result repeatable. The comparison goes by character code: digits come before
    // letters, which puts "1.magnifyingglass" first, and a dot also comes before letters, which
    // puts "tag.slash" ahead of "target".
    names.sort();
    return names;
}

} // namespace kestrum
