// The list model that reads its rows a part at a time: what is read when, what the
// callers see meanwhile, sorting, and a new source replacing one still being read.
#include "db/ui/uRowListModel.h"

#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

namespace {

// Rows "0".."count-1" with the row number's remainder by 7 in column 1; counts the
// parts asked for.
class TNumberSource : public TListRowSource {
public:
    TNumberSource(int count, int* parts) : m_count(count), m_parts(parts) {}
    bool Read(int max, QVector<TListRow>* rows) override
    {
        ++*m_parts;
        for (int n = 0; n < max && m_next < m_count; ++n, ++m_next)
            rows->append({QString::number(m_next), {QString::number(m_next % 7), QStringLiteral("x")}});
        return m_next < m_count;
    }

private:
    int m_count;
    int m_next = 0;
    int* m_parts;
};

constexpr int kPart = TRowListModel::kPartRows;

class RowListModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.AddColumn("Name");
        model.AddColumn("Rest", true);
        model.AddColumn("Text");
    }
    static void RunIdle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    TRowListModel model;
    int parts = 0;
};

TEST_F(RowListModelTest, FirstPartAtOnceTheRestWhenAskedOrIdle)
{
    const int total = 2 * kPart + 10;
    model.SetSource(std::make_unique<TNumberSource>(total, &parts), total);
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(model.rowCount(), kPart);
    EXPECT_EQ(model.Count(), total);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));

    // A row beyond those read is read on the way; so is every further part.
    EXPECT_EQ(model.Text(kPart + 5, 0), QString::number(kPart + 5));
    EXPECT_EQ(model.rowCount(), 2 * kPart);
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), total);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.Text(total, 0), QString());
    EXPECT_EQ(model.Text(0, 1), "0");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::TextAlignmentRole).isValid());

    // Left alone, the rest is read in idle moments; a source that ends before its
    // announced total leaves the rows read as the count.
    model.SetSource(std::make_unique<TNumberSource>(total, &parts), total + 100);
    EXPECT_EQ(model.Count(), total + 100);
    RunIdle();
    EXPECT_EQ(model.rowCount(), total);
    EXPECT_EQ(model.Count(), total);
    model.SetSource(std::make_unique<TNumberSource>(kPart + 1, &parts));
    EXPECT_EQ(model.Count(), kPart);  // not known: the rows read so far
    model.ReadAll();
    EXPECT_EQ(model.Count(), kPart + 1);
}

TEST_F(RowListModelTest, ANewSourceEndsTheIdleReadingOfTheOldOne)
{
    int oldParts = 0;
    model.SetSource(std::make_unique<TNumberSource>(5 * kPart, &oldParts), 5 * kPart);
    model.SetSource(std::make_unique<TNumberSource>(3, &parts), 3);
    RunIdle();
    EXPECT_EQ(oldParts, 1);
    EXPECT_EQ(model.rowCount(), 3);
    model.SetRows({{"only", {}}});
    RunIdle();
    EXPECT_EQ(model.Count(), 1);
    EXPECT_EQ(model.Text(0, 0), "only");
}

TEST_F(RowListModelTest, SortingReadsEveryRowAndKeepsEqualRowsInOrder)
{
    const int total = kPart + 50;
    model.SetSource(std::make_unique<TNumberSource>(total, &parts), total);
    const QPersistentModelIndex picked = model.index(8, 0);  // "8", remainder 1

    model.sort(1, Qt::AscendingOrder);
    ASSERT_EQ(model.rowCount(), total);
    EXPECT_EQ(model.Text(0, 0), "0");
    EXPECT_EQ(model.Text(1, 0), "7");  // equal remainders keep the read order
    EXPECT_EQ(model.Text(total - 1, 1), "6");
    EXPECT_EQ(model.Text(picked.row(), 0), "8");
    EXPECT_EQ(model.Text(picked.row(), 1), "1");

    // Descending turns the order; equal rows still keep theirs.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(model.Text(0, 1), "6");
    EXPECT_EQ(model.Text(0, 0), "6");
    EXPECT_EQ(model.Text(total - 1, 1), "0");
    model.SetRows({{"10", {"10"}}, {"9", {"9"}}, {"b", {""}}, {"a", {"x"}}});
    model.sort(1, Qt::AscendingOrder);
    QStringList order;
    for (int r = 0; r < model.Count(); ++r)
        order << model.Text(r, 0);
    EXPECT_EQ(order, QStringList({"b", "a", "9", "10"}));  // rows without a number first
    model.sort(0, Qt::AscendingOrder);  // a text column sorts as text
    order.clear();
    for (int r = 0; r < model.Count(); ++r)
        order << model.Text(r, 0);
    EXPECT_EQ(order, QStringList({"10", "9", "a", "b"}));
}

}  // namespace
