#include "core/shell/ServiceRequest.h"

#include <QBuffer>
#include <QImageReader>

namespace kestrum::ServiceRequest {

std::optional<QString> acceptText(const QString& text)
{
    if (text.size() > maxTextLength)
        return std::nullopt;
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QImage decodeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxImageBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // Process-wide in Qt 6; the same limit holds for every decode.
    QImageReader::setAllocationLimit(imageAllocationLimitMb);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace kestrum::ServiceRequest
