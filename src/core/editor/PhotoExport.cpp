/*
 * Turns a prompt's picture into JPEG bytes, proposes a file name for it and writes it to a path.
 * No state is kept between these steps: what bytesToWrite returns is meant to be passed to write.
 */
#include "PhotoExport.h"

#include "core/language/Graphemes.h"
#include "core/store/ExportedFile.h"
#include "core/store/PrivateFiles.h"

#include <QBuffer>
#include <QImageWriter>

namespace kestrum {

QString PhotoExport::suggestedFileName(const QString& title, const QUuid& id)
{
    // Works on whole code points, so a letter outside the BMP is judged once and not as two
    // surrogates. Other characters are dropped, not replaced: "Q3/Report: v1.2" gives "Q3Report
    // v12.jpg".
    QString kept;
    for (char32_t c : title.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool letterMarkDigit = QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing
                                     || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
        if (letterMarkDigit || c == U' ' || c == U'-' || c == U'_')
            kept += QString::fromUcs4(&c, 1);
    }
    kept = kept.trimmed();
    const QString base = kept.isEmpty()
                             ? QStringLiteral("Kestrum-") + id.toString(QUuid::WithoutBraces).toUpper().left(8)
                             : Graphemes::left(kept, maxNameLength);
    return base + QStringLiteral(".jpg");
}

std::optional<QByteArray> PhotoExport::bytesToWrite(const std::optional<QString>& storedPath, const QImage& shown)
{
    if (storedPath) {
        // Only a JPEG goes out unchanged: the file is saved as one.
        if (const std::optional<QByteArray> bytes = PrivateFiles::readRegularFile(*storedPath);
            bytes && bytes->startsWith("\xFF\xD8\xFF"))
            return *bytes;
    }
    // Reached when there is no stored path, the file cannot be read or it does not start like a
    // JPEG; only then is the picture encoded anew.
    if (shown.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(reencodeQuality);
    if (!writer.write(shown))
        return std::nullopt;
    return bytes;
}

bool PhotoExport::write(const QString& path, const QByteArray& bytes)
{
    return ExportedFile::write(path, bytes);
}

} // namespace kestrum
