// The settings file "m_config.json" and its legacy QSettings mirror.
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <cstdlib>

#include "settingsstore.h"

#ifdef Q_OS_LINUX
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const char* kFile = "m_config.json";

#ifdef Q_OS_LINUX
// A disk that fails to read the settings file: once armed, reads of it through a descriptor of
// the armed access (read-write only, or any) yield readFaultBytes more bytes, then fail.
enum class ReadFault { None, ReadWrite, Any };
ReadFault readFault = ReadFault::None;
ssize_t readFaultBytes = 0;

bool isSettingsFile(int fd)
{
    char link[4096];
    const ssize_t n = readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link,
                               sizeof link - 1);
    return n > 0 && QByteArray(link, int(n)).endsWith(QByteArray("/") + kFile);
}
#endif

} // namespace

#ifdef Q_OS_LINUX
// Takes the place of the C library's read for the whole test program (Qt's file engine calls it).
extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (readFault == ReadFault::None || !isSettingsFile(fd)
        || (readFault == ReadFault::ReadWrite && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR))
        return next(fd, buffer, count);
    if (readFaultBytes == 0) {
        errno = EIO;
        return -1;
    }
    const ssize_t n = next(fd, buffer, std::min(count, size_t(readFaultBytes)));
    if (n > 0)
        readFaultBytes -= n;
    return n;
}
#endif

namespace {

QByteArray fileText()
{
    QFile file(kFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void setFileText(const QByteArray& text)
{
    QFile file(kFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QSettings* legacy()
{
    static QSettings settings(QStringLiteral("KDL-QT"), QStringLiteral("queltPellaxioConfigtool"));
    settings.sync();
    return &settings;
}

} // namespace

class tst_SettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(kFile);
        legacy()->clear();
        legacy()->sync();
    }

    void writeRendersIndentedSortedObject()
    {
        setFileText("{}");
        writeJsonValue("softEdition", "1.3");
        writeJsonValue("中文", "值");
        writeJsonValue("MANNGERWIDTH", 250);
        writeJsonValue("Language", "CN");
        writeJsonValue("MANNGERWIDTH", 260); // replaces, keeps one entry
        QCOMPARE(fileText(), QByteArray("{\n"
                                        "    \"Language\": \"CN\",\n"
                                        "    \"MANNGERWIDTH\": 260,\n"
                                        "    \"softEdition\": \"1.3\",\n"
                                        "    \"中文\": \"值\"\n"
                                        "}\n"));
    }

    void numbersComeBackAsDoubles()
    {
        setFileText("{\"leftspliterh0\": 790, \"USERAPPWIDTH\": \"abc\"}");
        const QVariant v = readJsonValue("leftspliterh0", 0);
        QCOMPARE(v.userType(), int(QMetaType::Double));
        QCOMPARE(v.toInt(), 790);
        QCOMPARE(readJsonValue("USERAPPWIDTH", 0).toInt(), 0); // text is no number
        QCOMPARE(readJsonValue("absent", 42).toInt(), 42);
    }

    void nullCountsAsAbsent()
    {
        setFileText("{\"Language\": null, \"PACTREAD\": \"\"}");
        QCOMPARE(readJsonValue("Language", "EN").toString(), QString("EN"));
        QCOMPARE(readJsonValue("PACTREAD", "x").toString(), QString()); // empty text is a value
    }

    void firstStartIsInDefaultLanguage()
    {
        // Nothing stored anywhere: the start-up sequence of the main window.
        createJsonFromSettings();
        QCOMPARE(fileText(), QByteArray("{\n}\n"));
        copySettingsKeyToJson("skipVersion");
        copySettingsKeyToJson("Language");
        loadJsonToSettings();
        QCOMPARE(fileText(), QByteArray("{\n    \"Language\": null,\n    \"skipVersion\": null\n}\n"));
        QCOMPARE(readJsonValue("Language", "EN").toString(), QString("EN"));
        QCOMPARE(readSettingsValue("Language", "EN").toString(), QString("EN"));
    }

    void missingFileStaysMissing()
    {
        QCOMPARE(readJsonValue("Language", "EN").toString(), QString("EN"));
        writeJsonValue("Language", "CN");
        copySettingsKeyToJson("Language");
        loadJsonToSettings();
        copyJsonKeyToSettings("Language");
        QVERIFY(!QFile::exists(kFile));
        QVERIFY(legacy()->allKeys().isEmpty());
    }

    void unreadableContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("Language = CN");
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("cut") << QByteArray("{\n    \"Language\": \"CN\",\n    \"MANNG");
    }
    void unreadableContent()
    {
        QFETCH(QByteArray, content);
        setFileText(content);
        QCOMPARE(readJsonValue("Language", "EN").toString(), QString("EN"));
        loadJsonToSettings();
        QVERIFY(legacy()->allKeys().isEmpty());
        writeJsonValue("PACTREAD", "YES");
        QCOMPARE(fileText(), QByteArray("{\n    \"PACTREAD\": \"YES\"\n}\n"));
    }

    void failedWriteKeepsPreviousContent()
    {
#ifdef Q_OS_LINUX
        const QByteArray before("{\n    \"Language\": \"CN\",\n    \"PACTREAD\": \"YES\"\n}\n");
        setFileText(before);
        // Let the kernel refuse files above 64 bytes (this works for root as well).
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Both failures are reported.
        const QRegularExpression report("^Failed to open JSON file for writing: ");
        QTest::ignoreMessage(QtWarningMsg, report);
        QTest::ignoreMessage(QtWarningMsg, report);
        writeJsonValue("softNote", QString(200, QLatin1Char('x')));
        copySettingsKeyToJson("skipVersion"); // another writer, same guarantee
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(fileText(), before);
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList {kFile}); // no leftovers
#else
        QSKIP("needs RLIMIT_FSIZE");
#endif
    }

    // Settings rebuilt from part of the file would lose the rest: a file that cannot be read whole
    // is left as it is.
    void unreadableFileIsNotRewritten_data()
    {
        QTest::addColumn<int>("readable"); // bytes read before the disk fails
        QTest::newRow("nothing read") << 0;
        QTest::newRow("read part-way") << 40;
    }
    void unreadableFileIsNotRewritten()
    {
#ifdef Q_OS_LINUX
        QFETCH(int, readable);
        const QByteArray before = "{\n    \"PACTREAD\": \"YES\",\n    \"softNote\": \"" + QByteArray(200, 'n') + "\"\n}\n";
        setFileText(before);
        readFault = ReadFault::Any;
        readFaultBytes = readable;
        writeJsonValue("Language", "CN");
        readFaultBytes = readable;
        const QString whileFailing = readJsonValue("PACTREAD", "unread").toString();
        readFault = ReadFault::None;
        QCOMPARE(whileFailing, QStringLiteral("unread"));
        QCOMPARE(fileText(), before);
        QCOMPARE(readJsonValue("PACTREAD").toString(), QStringLiteral("YES"));
#else
        QSKIP("replaces the C library's read");
#endif
    }

    // A working folder that takes no new file (no temporary file beside the settings) while the
    // settings file itself is writable: the file is rewritten where it lies, and a write that
    // does not all land (here the kernel's file size limit cuts it) leaves the previous file
    // whole and says so.
    void lockedFolder_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("valueSize");
        QTest::addColumn<int>("sizeLimit"); // bytes a file may grow to; 0: no limit
        // Reads of the file that fail: "rw:N" through read-write descriptors, "any:N" through
        // every descriptor, after N bytes.
        QTest::addColumn<QString>("readFault");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("report"); // the failure reported, if any

        const QByteArray shortFile("{\n    \"PACTREAD\": \"YES\"\n}\n");
        const QByteArray writeFailed("Failed to open JSON file for writing:");
        QTest::newRow("lands") << shortFile << "Language" << 2 << 0 << QString()
                               << QByteArray("{\n    \"Language\": \"xx\",\n    \"PACTREAD\": \"YES\"\n}\n")
                               << QByteArray();
        const QByteArray longFile = "{\n    \"softNote\": \"" + QByteArray(200, 'n') + "\"\n}\n";
        QTest::newRow("shorter content leaves no tail") << longFile << "softNote" << 1 << 0 << QString()
                                                        << QByteArray("{\n    \"softNote\": \"x\"\n}\n")
                                                        << QByteArray();
        // Longer than before and cut part-way: the old bytes come back.
        QTest::newRow("cut part-way") << shortFile << "softNote" << 200 << 64 << QString() << shortFile << writeFailed;
        QTest::newRow("cut, longer file before")
            << longFile << "softNote" << 400 << int(longFile.size()) + 50 << QString() << longFile << writeFailed;
        // The old bytes cannot be read whole before the rewrite: nothing is written, so nothing
        // has to be put back, and a write that would fail too cannot cut the file to what was read.
        QTest::newRow("old bytes unreadable") << longFile << "Language" << 2 << 0 << "rw:0" << longFile << writeFailed;
        QTest::newRow("old bytes read part-way, write cut")
            << longFile << "softNote" << 400 << int(longFile.size()) + 50 << "rw:40" << longFile << writeFailed;
    }
    void lockedFolder()
    {
#ifdef Q_OS_LINUX
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(int, valueSize);
        QFETCH(int, sizeLimit);
        QFETCH(QString, readFault);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, report);

        QDir("locked").removeRecursively();
        QVERIFY(QDir().mkdir("locked"));
        QDir locked("locked");
        QFile file(locked.filePath(kFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        QVERIFY(QFile::setPermissions("locked", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // The writer runs in a user namespace of its own, where even root has no right to
        // override the folder's permissions.
        QProcess writer;
        writer.setWorkingDirectory(locked.absolutePath());
        writer.start("unshare", {"--user", QCoreApplication::applicationFilePath(), "--write-locked", key,
                                 QString::number(valueSize), QString::number(sizeLimit), readFault});
        QVERIFY(writer.waitForFinished(20000));
        QFile::setPermissions("locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray messages = writer.readAllStandardError();
        QVERIFY2(writer.exitCode() == 0, messages.constData());
        QVERIFY(QDir::setCurrent("locked"));
        const QByteArray text = fileText();
        const QStringList files = QDir().entryList(QDir::Files | QDir::Hidden);
        QDir::setCurrent("..");
        QCOMPARE(text, after);
        QCOMPARE(files, QStringList {kFile});
        if (report.isEmpty())
            QVERIFY2(!messages.contains("Failed to open JSON file"), messages.constData());
        else
            QVERIFY2(messages.contains(report), messages.constData());
#else
        QSKIP("needs unshare and RLIMIT_FSIZE");
#endif
    }

    void createOnlyWhenMissing()
    {
        legacy()->setValue("Language", "CN");
        legacy()->setValue("USERAPPWIDTH", 800);
        legacy()->sync();
        setFileText("{\"Language\": \"EN\"}");
        createJsonFromSettings();
        QCOMPARE(fileText(), QByteArray("{\"Language\": \"EN\"}"));
        QFile::remove(kFile);
        createJsonFromSettings();
        QCOMPARE(readJsonValue("Language").toString(), QString("CN"));
        QCOMPARE(readJsonValue("USERAPPWIDTH").toInt(), 800);
    }

    void copiesBetweenStores()
    {
        setFileText("{\"Language\": \"CN\", \"MANNGERWIDTH\": 300, \"skipVersion\": \"1.4\"}");
        legacy()->setValue("skipVersion", "1.5");
        legacy()->sync();
        copySettingsKeyToJson("skipVersion");
        QCOMPARE(readJsonValue("skipVersion").toString(), QString("1.5"));
        loadJsonToSettings();
        legacy()->sync();
        QCOMPARE(readSettingsValue("Language").toString(), QString("CN"));
        QCOMPARE(readSettingsValue("MANNGERWIDTH").toInt(), 300);

        copyJsonKeyToSettings("absent");
        legacy()->sync();
        QVERIFY(legacy()->contains("absent"));
        QCOMPARE(readSettingsValue("absent", "def").toString(), QString("def"));

        writeSettingsValue("DevCtrInterface", 1);
        QCOMPARE(readSettingsValue("DevCtrInterface", 0).toInt(), 1);
        QCOMPARE(readJsonValue("DevCtrInterface", -1).toInt(), -1); // legacy store only
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 5 && qstrcmp(argv[1], "--write-locked") == 0) {
        // The writer of lockedFolder: exit code 1 when the folder takes files.
        QFile probe("probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return 1;
        }
#ifdef Q_OS_LINUX
        if (const int limit = std::atoi(argv[4])) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small {};
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = rlim_t(limit);
            if (setrlimit(RLIMIT_FSIZE, &small) != 0)
                return 2;
        }
        const QString fault = QString::fromLocal8Bit(argv[5]);
        if (!fault.isEmpty()) {
            readFault = fault.startsWith(QLatin1String("rw:")) ? ReadFault::ReadWrite : ReadFault::Any;
            readFaultBytes = fault.section(QLatin1Char(':'), 1).toInt();
        }
#endif
        writeJsonValue(QString::fromLocal8Bit(argv[2]), QString(std::atoi(argv[3]), QLatin1Char('x')));
        return 0;
    }
    tst_SettingsStore test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingsstore.moc"
