#include "ib/Error.h"

#include "ib/Client.h"

#include <QStringList>
#include <algorithm>

namespace ib {

Error::Error(const QString& message, long sqlCode, long gdsCode, const QString& sqlState)
    : std::runtime_error(message.toStdString()),
      message_(message),
      sqlCode_(sqlCode),
      gdsCode_(gdsCode),
      sqlState_(sqlState) {}

Error Error::fromStatus(const ISC_STATUS* status) {
    return fromStatus(api(), status);
}

Error Error::fromStatus(const Api& a, const ISC_STATUS* status) {
    QStringList lines;
    // Larger than any message: InterBase's interpreter is not told the size.
    char buffer[2048];
    if (a.fb_interpret) {
        const ISC_STATUS* cursor = status;
        while (a.fb_interpret(buffer, sizeof buffer, &cursor) > 0)
            lines << QString::fromUtf8(buffer);
    } else if (a.isc_interprete) {
        // It takes a pointer it may move, not a const one; a copy of the vector keeps ours as it
        // was.
        ISC_STATUS copy[ISC_STATUS_LENGTH];
        std::copy(status, status + ISC_STATUS_LENGTH, copy);
        ISC_STATUS* cursor = copy;
        while (a.isc_interprete(buffer, &cursor) > 0) lines << QString::fromUtf8(buffer);
    }
    const long sqlCode = a.isc_sqlcode(status);
    char state[FB_SQLSTATE_SIZE] = {};
    if (a.fb_sqlstate) a.fb_sqlstate(state, status);
    const long gds = status[0] == 1 ? static_cast<long>(status[1]) : 0;
    if (lines.isEmpty()) lines << QStringLiteral("Erro %1 da biblioteca cliente").arg(gds);
    return Error(lines.join(QLatin1Char('\n')), sqlCode, gds, QString::fromLatin1(state));
}

void Error::check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) throw fromStatus(status);
}

}  // namespace ib
