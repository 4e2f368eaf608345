/*
 * Checks that LibraryRowsUpdate::without, which builds new rows lacking some ids, agrees with
 * removeRows, which takes the same ids out of a copy. Each case runs both on the same twelve rows
 * and position map, then compares records, positions and row keys. The removed positions and the
 * rows handed back are checked against values written by hand.
 */
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsUpdate.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QList<LibraryRecord> rowsOf(int count)
{
    QList<LibraryRecord> rows;
    for (int i = 0; i < count; ++i) {
        LibraryRecord r;
        r.id = QUuid::createUuid();
        r.title = QStringLiteral("Prompt %1").arg(i);
        r.category = i % 2 ? QStringLiteral("code") : QStringLiteral("travel");
        r.tags = {QStringLiteral("tag %1").arg(i % 3)};
        rows.append(r);
    }
    return rows;
}

} // namespace

TEST(LibraryRowsUpdate, RowsMadeWithoutSomeEqualThoseRemovedInPlace)
{
    const QList<LibraryRecord> rows = rowsOf(12);
    const QHash<QUuid, qsizetype> positions = LibraryRowsRead::positionsOf(rows);
    const QUuid unknown = QUuid::createUuid();
    // Ids are random in each run, so the cases name rows by index and look the id up here.
    const auto id = [&rows](int i) { return rows[i].id; };
    const struct {
        const char* what;
        // May repeat an id or hold one that has no row: {5, unknown, 5, 1} gives removedPositions
        // {1, 5} and before {5, 1}.
        QList<QUuid> ids;
        QList<qsizetype> removedPositions; // ascending
        QList<int> before; // the rows handed back, in the order asked
    } cases[] = {
        {"the first", {id(0)}, {0}, {0}},
        {"the last", {id(11)}, {11}, {11}},
        {"some, asked out of order", {id(7), id(2), id(9)}, {2, 7, 9}, {7, 2, 9}},
        {"a run", {id(3), id(4), id(5), id(6)}, {3, 4, 5, 6}, {3, 4, 5, 6}},
        {"twice the same, and one without a row", {id(5), unknown, id(5), id(1)}, {1, 5}, {5, 1}},
        {"none with a row", {unknown}, {}, {}},
        {"all", {id(0), id(1), id(2), id(3), id(4), id(5), id(6), id(7), id(8), id(9), id(10), id(11)},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared again after the removal: the same address shows that the list kept its storage.
        const LibraryRecord* shared = rows.constData();
        const LibraryRowsUpdate::Removal removal = LibraryRowsUpdate::without(rows, positions, c.ids);

        // What the removal in place makes of a copy.
        QList<LibraryRecord> inPlace = rows;
        QHash<QUuid, qsizetype> inPlacePositions = positions;
        LibraryRowsUpdate::removeRows(inPlace, inPlacePositions, QSet<QUuid>(c.ids.cbegin(), c.ids.cend()));
        EXPECT_EQ(removal.records, inPlace);
        EXPECT_EQ(removal.positions, inPlacePositions);
        // Rows behind a removed one move up, so without row 0 the old row 1 must be found at 0.
        // The default of -1 is no index, so an id lacking from the map fails here instead of
        // passing for the first row.
        for (qsizetype i = 0; i < removal.records.size(); ++i)
            EXPECT_EQ(removal.positions.value(removal.records[i].id, -1), i);
        EXPECT_EQ(removal.keys.ids(), LibraryRowKeys(inPlace).ids());
        EXPECT_EQ(removal.keys.types(), LibraryRowKeys(inPlace).types());
        EXPECT_GE(removal.records.capacity(), LibraryRecord::capacityFor(removal.records.size()));

        EXPECT_EQ(removal.removedPositions, c.removedPositions);
        QList<LibraryRecord> before;
        QList<QUuid> removed;
        for (int i : c.before) {
            before.append(rows[i]);
            removed.append(rows[i].id);
        }
        EXPECT_EQ(removal.before, before);
        EXPECT_EQ(removal.removed, removed);
        // The rows it was made from are left as they were.
        EXPECT_EQ(rows.constData(), shared);
        EXPECT_EQ(rows.size(), 12);
    }
}
