#pragma once

#include <QSet>
#include <QString>

namespace kestrum::lexical {

// Words that carry no topic of their own, per language, in folded form.
// `stopWords` give no feature at all. `requestWords` are the words every
// prompt is made of ("write", "explain", "list", "detailed"...): they keep a
// small weight so that a text made only of them still has a vector, but they
// cannot make two prompts on different subjects look alike.
class FunctionWords {
public:
    static const QSet<QString>& stopWords(const QString& language);
    static const QSet<QString>& requestWords(const QString& language);
};

} // namespace kestrum::lexical
