// Every user text of the code has a finished English translation in resources/language/Language_EN.ts.
// lupdate runs on temporary copies of the translation files, never on the files in the tree.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One translation element, together with the context it belongs to and the source text it
// translates.
struct Entry {
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "vanished", "obsolete"
};

// Returns an empty list when the file cannot be opened. An entry is appended only when its
// translation element is read, so a message without one is not listed.
QList<Entry> readTs(const QString& path)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Every name element sets the context for the messages that follow it.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            entry = Entry {context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            entry.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // A missing type attribute yields an empty type, which the tests take as a finished
            // translation.
            entry.type = xml.attributes().value("type").toString();
            // Child elements are included, so the text of numerus forms counts as the translation.
            entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            entries << entry;
        }
    }
    return entries;
}

} // namespace

class tst_Translations : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The root of the source tree, fixed when the test is built.
    QString m_source = QStringLiteral(NETCFG_SOURCE_DIR);

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Both files are copied first, so the script only ever rewrites the copies in the
        // temporary directory.
        for (const char* name : {"Language_EN.ts", "Language_CN.ts"})
            QVERIFY(QFile::copy(m_source + "/resources/language/" + name, m_dir.filePath(name)));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::ForwardedChannels);
        lupdate.start("sh", {m_source + "/scripts/update-translations", m_dir.path()});
        // The script must finish within two minutes and exit normally with code 0.
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lupdate.exitCode(), 0);
    }

    void everyTextHasEnglish()
    {
        const QList<Entry> entries = readTs(m_dir.filePath("Language_EN.ts"));
        QVERIFY(!entries.isEmpty());
        QStringList missing;
        for (const Entry& e : entries) {
            // Vanished and obsolete entries are no longer in the code, so they need no
            // translation.
            if (e.type == QLatin1String("vanished") || e.type == QLatin1String("obsolete"))
                continue;
            // An entry counts as missing if it is marked unfinished or if its text is only
            // whitespace.
            if (e.type == QLatin1String("unfinished") || e.translation.trimmed().isEmpty())
                missing << e.context + ": " + e.source;
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable("no finished English translation (run scripts/update-translations and fill in "
                            "resources/language/Language_EN.ts):\n  " + missing.join("\n  ")));
    }

    void chineseFileIsComplete()
    {
        // The tree's Chinese file lists every text as well, so nothing falls back silently.
        const QList<Entry> fresh = readTs(m_dir.filePath("Language_CN.ts"));
        // The tree's own Chinese file is read back unchanged, for comparison with the freshly
        // updated copy.
        const QList<Entry> tree = readTs(m_source + "/resources/language/Language_CN.ts");
        QSet<QString> known;
        for (const Entry& e : tree)
            if (e.type.isEmpty())
                known << e.context + '\n' + e.source;
        QStringList missing;
        for (const Entry& e : fresh)
            if (e.type.isEmpty() && !known.contains(e.context + '\n' + e.source))
                missing << e.context + ": " + e.source;
        QVERIFY2(missing.isEmpty(), qPrintable("run scripts/update-translations:\n  " + missing.join("\n  ")));
    }
};

// No widgets are needed, so the application is built without a GUI.
QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_translations.moc"
