#include "services/dataset_reader.h"

#include "config/errors.h"
#include "services/csv_reader.h"
#include "support/failure_of.h"
#include "support/temp_library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorel {
namespace {

using quorel::testing::failure_of;

TEST(CsvReader, QuotedCellsCommasQuotesAndLineBreaks) {
    const QList<QStringList> rows =
        parse_csv("a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\"two\nlines\"\n\nplain,,\rlast,\"\",end");
    ASSERT_EQ(rows.size(), 4);  // the empty line gives no row
    EXPECT_EQ(rows[0], QStringList({"a", "b", "c"}));
    EXPECT_EQ(rows[1], QStringList({"x, y", "say \"hi\"", "two\nlines"}));
    EXPECT_EQ(rows[2], QStringList({"plain", "", ""}));
    EXPECT_EQ(rows[3], QStringList({"last", "", "end"}));
}

TEST(CsvReader, QuoteInsideUnquotedCellIsLiteral) {
    const QList<QStringList> rows = parse_csv("say \"hi\",x");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringList({"say \"hi\"", "x"}));
}

TEST(DatasetReader, CsvSkipsBomAndLeavesShortLinesNull) {
    testing::TempLibrary library;
    const QString path = library.write_file("short.csv",
                                            "\xEF\xBB\xBF"
                                            "book,chapter,verse\nRuth,1\n");
    const QList<DatasetRecord> rows = rows_from_file(path);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains("book"));  // no BOM glued to the first column name
    EXPECT_EQ(rows[0].value("chapter").toString(), "1");
    ASSERT_TRUE(rows[0].contains("verse"));
    EXPECT_TRUE(rows[0].value("verse").isNull());
}

TEST(DatasetReader, ReadsQuotedFixture) {
    const QList<DatasetRecord> rows = rows_from_file(testing::fixture("datasets/bible_quoted.csv"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].value("text").toString(), "The earth was formless, \"empty\", and dark;\r\nthe Spirit hovered.");
    EXPECT_EQ(rows[3].value("verse").toString(), "16");
}

TEST(DatasetReader, JsonShapes) {
    testing::TempLibrary library;
    struct Case {
        const char* json;
        int records;  // -1: the read fails with the shape message
    };
    const Case cases[] = {
        {"[]", 0},
        {"[{\"a\": 1}, {\"a\": 2}]", 2},
        {"{\"records\": [{\"a\": 1}], \"verses\": [{}, {}]}", 1},
        {"{\"verses\": [{\"a\": 1}, {\"a\": 2}], \"items\": []}", 2},
        {"{\"items\": [{\"a\": 1}]}", 1},
        {"{\"other\": [{\"a\": 1}]}", 0},
        {"42", -1},
        {"\"text\"", -1},
        {"[{\"a\": 1}, \"text\"]", -1},
        {"{\"records\": {\"a\": 1}}", -1},
        {"[[1, 2]]", -1},
    };
    for (const Case& c : cases) {
        const QString path = library.write_file("case.json", c.json);
        if (c.records < 0) {
            EXPECT_EQ(failure_of([&] { rows_from_file(path); }), "JSON must contain a list of record objects.")
                << c.json;
        } else {
            EXPECT_EQ(rows_from_file(path).size(), c.records) << c.json;
        }
    }
}

TEST(DatasetReader, JsonValueTypes) {
    testing::TempLibrary library;
    const QString path = library.write_file(
        "types.JSON",
        "\xEF\xBB\xBF[{\"n\": null, \"b\": true, \"i\": 7, \"f\": 2.5, \"s\": \"é\", \"o\": {\"x\": 1}}]");
    const DatasetRecord row = rows_from_file(path).first();
    EXPECT_TRUE(row.value("n").isNull());
    EXPECT_EQ(row.value("b").typeId(), QMetaType::Bool);
    EXPECT_EQ(row.value("i").toLongLong(), 7);
    EXPECT_EQ(row.value("f").toDouble(), 2.5);
    EXPECT_EQ(row.value("s").toString(), "é");
    EXPECT_EQ(row.value("o").toString(), "{\"x\":1}");
}

TEST(DatasetReader, RefusesOtherExtensionsBadJsonAndNonUtf8) {
    testing::TempLibrary library;
    EXPECT_EQ(failure_of([&] { rows_from_file(library.write_file("data.txt", "book\n")); }),
              "Dataset files must be CSV or JSON.");
    EXPECT_TRUE(failure_of([&] {
                    rows_from_file(library.write_file("bad.json", "[{\"a\": "));
                }).startsWith("The JSON dataset could not be read: "));
    EXPECT_EQ(failure_of([&] { rows_from_file(testing::fixture("datasets/bible_latin1.csv")); }),
              "bible_latin1.csv is not valid UTF-8 text.");
    EXPECT_TRUE(
        failure_of([&] { rows_from_file(library.path("missing.csv")); }).startsWith("Could not read missing.csv"));
}

TEST(Converters, Integer) {
    struct Case {
        QVariant value;
        bool optional;
        std::optional<qint64> expected;
        bool fails;
    };
    const Case cases[] = {
        {QVariant(12), false, 12, false},
        {QVariant(qlonglong(-4)), false, -4, false},
        {QVariant(2.9), false, 2, false},
        {QVariant(-2.9), false, -2, false},
        {QVariant(" +15 "), false, 15, false},
        {QVariant("-3"), false, -3, false},
        {QVariant(true), false, std::nullopt, true},
        {QVariant(false), true, std::nullopt, true},
        {QVariant(""), true, std::nullopt, false},
        {QVariant(), true, std::nullopt, false},
        {QVariant(""), false, std::nullopt, true},
        {QVariant(), false, std::nullopt, true},
        {QVariant("one"), false, std::nullopt, true},
        {QVariant("1.5"), false, std::nullopt, true},
        {QVariant("c. 150"), true, std::nullopt, true},
        {QVariant("1 2"), false, std::nullopt, true},
        {QVariant(std::nan("")), false, std::nullopt, true},
        {QVariant("99999999999999999999"), false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const std::string label = c.value.toString().toStdString();
        if (c.fails) {
            EXPECT_EQ(failure_of([&] { to_integer(c.value, "chapter", c.optional); }), "chapter must be an integer.")
                << label;
        } else {
            EXPECT_EQ(to_integer(c.value, "chapter", c.optional), c.expected) << label;
        }
    }
}

TEST(Converters, Float) {
    EXPECT_EQ(to_float(QVariant(31.77), "latitude"), 31.77);
    EXPECT_EQ(to_float(QVariant(90), "latitude"), 90.0);
    EXPECT_EQ(to_float(QVariant(" -35.5 "), "latitude"), -35.5);
    EXPECT_EQ(to_float(QVariant("1e2"), "latitude"), 100.0);
    EXPECT_EQ(to_float(QVariant(".5"), "latitude"), 0.5);
    EXPECT_TRUE(std::isnan(to_float(QVariant("nan"), "latitude")));
    for (const QVariant& bad : {QVariant("31.7N"), QVariant(""), QVariant(), QVariant("1,5"), QVariant("0x10"),
                                QVariant(true), QVariant(false)}) {
        EXPECT_EQ(failure_of([&] { to_float(bad, "longitude"); }), "longitude must be a number.")
            << bad.toString().toStdString();
    }
}

}  // namespace
}  // namespace quorel
