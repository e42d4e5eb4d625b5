// The fonts the windows ask for by name resolve to installed fonts that
// can write Russian.

#include "Startup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QtTest>

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }
    void resolvesWithCyrillic_data();
    void resolvesWithCyrillic();
};

void TestFonts::resolvesWithCyrillic_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("bold");
    // Arial: the table's name and clock; Tahoma: the rules; MS Sans Serif:
    // the settings dialog; Bookman Old Style: the About box.
    QTest::newRow("Arial bold") << "Arial" << "Liberation Sans" << true;
    QTest::newRow("Tahoma bold") << "Tahoma" << "Liberation Sans" << true;
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "Liberation Sans" << false;
    QTest::newRow("Bookman Old Style bold") << "Bookman Old Style" << "URW Bookman" << true;
}

void TestFonts::resolvesWithCyrillic()
{
    QFETCH(QString, family);
    QFETCH(QString, installed);
    QFETCH(bool, bold);

    QFont font(family);
    font.setPixelSize(16);
    font.setBold(bold);
    const QFontInfo info(font);
    QVERIFY2(info.family().startsWith(installed), qPrintable(info.family()));
    QVERIFY2(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Cyrillic), qPrintable(info.family()));
    if (bold)
        QVERIFY2(info.weight() >= QFont::DemiBold, qPrintable(QString::number(info.weight())));

    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    QVERIFY2(raw.familyName().startsWith(installed, Qt::CaseInsensitive), qPrintable(raw.familyName()));
    for (const QChar letter : QStringLiteral("ЖЁжёЩЪЫЬЭЮЯ"))
        QVERIFY2(raw.supportsCharacter(letter), qPrintable(QString(letter)));
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
