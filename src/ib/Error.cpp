#include "ib/Error.h"

#include "ib/Client.h"

#include <QStringList>

namespace ib {

Error::Error(const QString& message, long sqlCode, long gdsCode, const QString& sqlState)
    : std::runtime_error(message.toStdString()),
      message_(message),
      sqlCode_(sqlCode),
      gdsCode_(gdsCode),
      sqlState_(sqlState) {}

Error Error::fromStatus(const ISC_STATUS* status) {
    const Api& a = api();
    QStringList lines;
    const ISC_STATUS* cursor = status;
    char buffer[1024];
    while (a.fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        lines << QString::fromUtf8(buffer);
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
