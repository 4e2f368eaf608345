/*
 * Wraps a libstemmer handle that works on UTF-8, converting from and to QString around each call.
 * With an empty or unknown algorithm name the handle stays null and stem returns its input
 * unchanged.
 */
#include "SnowballStemmer.h"

#include <libstemmer.h>

#include <cstring>

namespace kestrum::lexical {

SnowballStemmer::SnowballStemmer(const QString& algorithm)
{
    if (!algorithm.isEmpty())
        m_stemmer = sb_stemmer_new(algorithm.toLatin1().constData(), "UTF_8");
}

SnowballStemmer::~SnowballStemmer()
{
    if (m_stemmer)
        sb_stemmer_delete(m_stemmer);
}

QString SnowballStemmer::stem(const QString& word) const
{
    if (!m_stemmer)
        return word;
    const QByteArray utf8 = word.toUtf8();
    const sb_symbol* out = sb_stemmer_stem(m_stemmer, reinterpret_cast<const sb_symbol*>(utf8.constData()),
                                           static_cast<int>(utf8.size()));
    if (!out)
        return word;
    const int len = sb_stemmer_length(m_stemmer);
    // The result buffer belongs to the stemmer and is overwritten by the next call, so it is
    // copied out here.
    return QString::fromUtf8(reinterpret_cast<const char*>(out), len);
}

bool SnowballStemmer::exists(const QString& algorithm)
{
    const QByteArray name = algorithm.toLatin1();
    // The library's list ends with a null pointer; names must match exactly, case included.
    for (const char** p = sb_stemmer_list(); p && *p; ++p) {
        if (std::strcmp(*p, name.constData()) == 0)
            return true;
    }
    return false;
}

} // namespace kestrum::lexical
