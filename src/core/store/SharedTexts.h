#pragma once

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrum {

// The bytes of a column value, for comparing without making a QString.
inline std::string_view bytesView(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// Texts that repeat over many rows (categories, sources, tag names) are made
// once and shared; looking up a known one allocates nothing.
class SharedTexts {
public:
    QString get(QByteArrayView utf8)
    {
        m_key.assign(bytesView(utf8));
        auto it = m_texts.find(m_key);
        if (it == m_texts.end())
            it = m_texts.emplace(m_key, QString::fromUtf8(utf8)).first;
        return it->second;
    }

private:
    std::string m_key;
    std::unordered_map<std::string, QString> m_texts;
};

} // namespace kestrum
