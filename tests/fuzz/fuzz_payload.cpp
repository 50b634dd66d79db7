// The payload reader and the unpacker: the input is the archive that
// follows the payload marker in the program file. Every entry is listed,
// extracted by index and by name, and the whole payload is unpacked; no
// file may land outside the unpack folder, and nothing but plain files and
// folders may be created.

#include "fuzzsupport.h"

#include "engine/payloadarchive.h"
#include "engine/unpacker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

class FuzzUnpacker : public CUnpacker
{
public:
    explicit FuzzUnpacker(QString program)
        : m_program(std::move(program))
    {
    }

protected:
    QString ProgramFilePath() const override { return m_program; }
    QString RunningProgramPath() const override { return m_program; }

private:
    QString m_program;
};

QByteArray programImage()
{
    QByteArray image("\x7f" "ELF stand-in for the installer program ");
    for (int i = 0; i < 64; ++i)
        image.append(char(i * 5));
    return image;
}

void extractAll(quint32 count)
{
    for (quint32 i = 0; i <= count; ++i) {
        QString name;
        unsigned char *buffer = nullptr;
        quint32 size = 0;
        quint32 offset = 0;
        int isFile = 0;
        const int result = PackerExtractFileByIndex(i, &name, &buffer, &size, &offset, &isFile);
        FUZZ_CHECK(i != count || result == PACKER_END_OF_LIST, QString::number(result));
        if (result == PACKER_OK && buffer && size > 0) {
            // Every byte of the entry must be readable.
            volatile unsigned char sum = 0;
            for (quint32 b = 0; b < size; ++b)
                sum = sum + buffer[offset + b];
        }
        PackerFreeBuffer(buffer);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::setUp();
    const QString root = fuzzsupport::workFolder() + QStringLiteral("/run");
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QString program = root + QStringLiteral("/setup");
    {
        QFile file(program);
        if (!file.open(QIODevice::WriteOnly))
            fuzzsupport::fail("cannot write the program file", program);
        file.write(programImage() + PackerMarker());
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    quint32 count = 0;
    if (PackerInit(program, &count)) {
        const std::vector<packerFileInfo_t> list = PackerGetFileList();
        FUZZ_CHECK(list.size() == count, QString::number(count));
        for (const packerFileInfo_t &info : list) {
            FUZZ_CHECK(std::memchr(info.name, 0, sizeof(info.name)) != nullptr, QString());
            unsigned char *buffer = nullptr;
            quint32 entrySize = 0;
            quint32 offset = 0;
            PackerExtractFile(QString::fromUtf8(info.name), &buffer, &entrySize, &offset);
            PackerFreeBuffer(buffer);
        }
        extractAll(count);
    }
    PackerClose();

    // Deep enough that an entry climbing out of it still lands below root,
    // where the walk below finds it.
    const QString unpackFolder = root + QStringLiteral("/cache/product/unpack/");
    {
        FuzzUnpacker unpacker(program);
        unpacker.Init(nullptr);
        unpacker.SetUnpackFolder(unpackFolder);
        unpacker.UnpackAll();
    }

    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        FUZZ_CHECK(!info.isSymLink(), path);
        FUZZ_CHECK(info.isFile() || info.isDir(), path);
        // The program and the folders that lead to the unpack folder.
        if (path == program || (info.isDir() && unpackFolder.startsWith(path + QLatin1Char('/'))))
            continue;
        FUZZ_CHECK(path.startsWith(unpackFolder), path);
    }
    QDir(root).removeRecursively();
    return 0;
}
