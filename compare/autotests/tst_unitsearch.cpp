#include "text/unitsearch.h"

#include <QtTest>

using namespace XmlLineBreaks;

// The bulk search of code units against a unit at a time, in each layout of units: bytes,
// UTF-16 in either order and a decoded text. Its faults would be a unit read with the wrong
// sign or order (0x80 and above, or 0x0a00, taken for a control), a hit in the bulk's last
// unit or its first one after, and a hit past the range's end.
class tst_UnitSearch : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
};

namespace {

QByteArray utf16Bytes(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// What the search must find: the first unit of [from, to) that the target takes, or to.
template<typename Units>
qint64 firstByEach(const Units &units, qint64 from, qint64 to, UnitTarget target)
{
    for (; from < to; ++from) {
        const uint unit = units.at(from);
        if ((target.controls && unit < 0x20) || (target.unit != 0 && unit == target.unit))
            return from;
    }
    return to;
}

// The filler, then the unit wanted at each place of [0, 70), in ranges that start and end
// around it.
template<typename Units>
void checkEachPlace(const QString &filler, QChar wanted, UnitTarget target,
                    const std::function<Units(const QString &)> &unitsOf)
{
    for (int place = 0; place < 70; ++place) {
        QString text = filler.repeated(80 / filler.size() + 1).left(80);
        text[place] = wanted;
        const Units units = unitsOf(text);
        for (const qint64 from : { qint64(0), qint64(1), qint64(place), qint64(place + 1) }) {
            for (const qint64 to : { qint64(place), qint64(place + 1), qint64(80) }) {
                if (from > to)
                    continue;
                const qint64 expected = firstByEach(units, from, to, target);
                QCOMPARE(firstUnitOf(units, from, to, target), expected);
            }
        }
        QCOMPARE(firstUnitOf(units, 0, 80, target), qint64(place));
    }
}

} // namespace

void tst_UnitSearch::search_data()
{
    QTest::addColumn<QString>("filler");
    QTest::addColumn<QChar>("wanted");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<uint>("unit");

    const bool controls = true;
    QTest::newRow("line feed among letters")
            << QStringLiteral("ab") << QChar(0x0a) << controls << 0u;
    QTest::newRow("last control, among spaces")
            << QStringLiteral(" ") << QChar(0x1f) << controls << 0u;
    QTest::newRow("tab among bytes beyond ASCII")
            << QStringLiteral("\u00e9\u00ff\u0080") << QChar(0x09) << controls << 0u;
    QTest::newRow("line feed among units whose bytes hold one")
            << QStringLiteral("\u0a00\u200a\uff0a\u0d20") << QChar(0x0a) << controls << 0u;
    QTest::newRow("ampersand beside the controls")
            << QStringLiteral("x ") << QChar('&') << controls << uint('&');
    QTest::newRow("quote alone, controls not looked for")
            << QStringLiteral("\n\tx") << QChar('"') << !controls << uint('"');
    QTest::newRow("quote alone, among units whose bytes hold one")
            << QStringLiteral("\u2200\u0022\u0022\u2200") << QChar(0x2222) << !controls << 0x2222u;
}

void tst_UnitSearch::search()
{
    QFETCH(QString, filler);
    QFETCH(QChar, wanted);
    QFETCH(bool, controls);
    QFETCH(uint, unit);
    const UnitTarget target { controls, unit };
    // Each text's bytes, kept while its units are searched.
    QByteArray bytes;

    const bool fitsBytes =
            std::all_of(filler.cbegin(), filler.cend(), [](QChar c) { return c.unicode() < 0x100; })
            && wanted.unicode() < 0x100;
    if (fitsBytes) {
        checkEachPlace<Utf8Units>(filler, wanted, target, [&](const QString &text) {
            bytes = text.toLatin1();
            return Utf8Units { reinterpret_cast<const uchar *>(bytes.constData()), bytes.size() };
        });
        if (QTest::currentTestFailed())
            return;
    }
    checkEachPlace<Utf16Units<false>>(filler, wanted, target, [&](const QString &text) {
        bytes = utf16Bytes(text, false);
        return Utf16Units<false> { reinterpret_cast<const uchar *>(bytes.constData()),
                                   bytes.size() / 2 };
    });
    if (QTest::currentTestFailed())
        return;
    checkEachPlace<Utf16Units<true>>(filler, wanted, target, [&](const QString &text) {
        bytes = utf16Bytes(text, true);
        return Utf16Units<true> { reinterpret_cast<const uchar *>(bytes.constData()),
                                  bytes.size() / 2 };
    });
    if (QTest::currentTestFailed())
        return;
    QString decoded;
    checkEachPlace<DecodedUnits>(filler, wanted, target, [&](const QString &text) {
        decoded = text;
        return DecodedUnits { decoded.constData(), decoded.size(), nullptr };
    });
    if (QTest::currentTestFailed())
        return;
}

QTEST_APPLESS_MAIN(tst_UnitSearch)
#include "tst_unitsearch.moc"
