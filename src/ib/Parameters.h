#pragma once
#include <QString>
#include <QStringList>

namespace ib {

// A statement text with its ":NAME" markers turned into "?" for the server,
// which takes positional markers only. Markers are looked for outside string
// literals, quoted names and comments, and not inside the body of a PSQL block
// (EXECUTE BLOCK, procedures, triggers, functions, packages), where ":x" is a
// variable of the block.
struct TranslatedParameters {
    QString text;           // what goes to the server
    QStringList positions;  // the name at each "?" in order (upper case unless quoted)
    QStringList names;      // each name once, in order of first use
};

TranslatedParameters translateParameters(const QString& sql);

// The value of `name` in "name=value" lines (a connection's or a service's
// parameters): the text after the first "=" of the first line of that name, in
// any letter case; empty when there is none.
QString paramValue(const QStringList& lines, const QString& name);

}  // namespace ib
