// Runs the fuzz entry over a fixed set of generated and mutated inputs, so that builds without libFuzzer
// exercise it as well. A failing input aborts with its bytes printed.
#include "ExampleFile.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <cstdint>
#include <random>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

using namespace Qt::StringLiterals;

class TestSettingsFuzz : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void seeds();
    void mutatedAndRandomInputs();

private:
    static void run(const QByteArray &input)
    {
        QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                        std::size_t(input.size())),
                 0);
    }
    static QList<QByteArray> seedInputs()
    {
        QByteArray lf = exampleSettingsFile;
        lf.replace("\r\n", "\n");
        QByteArray cr = exampleSettingsFile;
        cr.replace("\r\n", "\r");
        return {exampleSettingsFile,
                lf,
                cr,
                QByteArray(),
                "*ProgoN\r\n*\r\n*Langua\r\nUser00\r\n*AlrmoN\r\non\r\n*AlrmoN\r\nON\r\n*AlmTim\r\n7:5\r\n"_ba,
                "\xef\xbb\xbf*JapaoNJa\r\n\xe6\x97\xa5\xff\r\n*Us20oF\r\n\xf0\x9f\x98\x80\r\n*TimeSc\r\n"_ba};
    }
};

void TestSettingsFuzz::seeds()
{
    for (const QByteArray &s : seedInputs())
        run(s);
}

void TestSettingsFuzz::mutatedAndRandomInputs()
{
    // Pieces a mutation inserts: line ends, NUL, broken UTF-8, and fragments of every kind of key and value.
    const QList<QByteArray> pieces{
        "\r\n"_ba,          "\r"_ba,           "\n"_ba,          QByteArray(1, '\0'), "*"_ba,       "\xff"_ba,
        "\xe6\x97"_ba,      "\xf0\x9f\x98"_ba, "*ClockType"_ba,  "Digital"_ba,        "Analog"_ba,  "*TimeSchedule"_ba,
        "  Start  End"_ba,  " All Day"_ba,     "*TimeAStart"_ba, "*TimeAEnd"_ba,      "-5"_ba,      "23.5"_ba,
        "*TimeInterval"_ba, "1hour"_ba,        "30min"_ba,       "*ProgoN"_ba,        "*Us20oF"_ba, "*ItaloFF"_ba,
        "*Langua"_ba,       "User00"_ba,       "User13"_ba,      "Random"_ba,         "*AlrmoN"_ba, "oN"_ba,
        "*AlmTim"_ba,       "07:30"_ba,        "Ja"_ba,          "Programer"_ba};
    std::mt19937 rng(20070123u);
    auto below = [&rng](qsizetype n) { return qsizetype(rng() % std::uint32_t(qMax<qsizetype>(n, 1))); };

    const QList<QByteArray> seedList = seedInputs();
    int runs = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray in = seedList.at(below(seedList.size()));
        const int steps = 1 + int(below(8));
        for (int s = 0; s < steps; ++s) {
            const qsizetype at = below(in.size() + 1);
            switch (below(6)) {
            case 0: // flip a byte
                if (!in.isEmpty())
                    in[below(in.size())] = char(rng());
                break;
            case 1:
                in.insert(at, pieces.at(below(pieces.size())));
                break;
            case 2:
                in.remove(at, below(64));
                break;
            case 3: // duplicate a stretch, so entries repeat
                in.insert(at, in.mid(below(in.size()), below(128)));
                break;
            case 4:
                in.truncate(below(in.size() + 1));
                break;
            default: // splice in part of another seed
                in.insert(at, seedList.at(below(seedList.size())).mid(below(200), below(200)));
                break;
            }
        }
        run(in);
        ++runs;
    }
    // Short random texts over an alphabet dense in line ends and stars, glued from pieces now and then.
    const QByteArray alphabet = "**\r\n\r\noNF aJ0123456789:.-"_ba;
    for (int i = 0; i < 1000; ++i) {
        QByteArray in;
        const qsizetype len = below(400);
        while (in.size() < len) {
            if (below(4) == 0)
                in += pieces.at(below(pieces.size()));
            else if (below(8) == 0)
                in += char(rng());
            else
                in += alphabet.at(below(alphabet.size()));
        }
        run(in);
        ++runs;
    }
    qInfo("%d generated inputs", runs);
}

QTEST_GUILESS_MAIN(TestSettingsFuzz)
#include "tst_settingsfuzz.moc"
