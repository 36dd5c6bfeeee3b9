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
      sqlState_(sqlState) {
    if (gdsCode != 0) gdsCodes_.push_back(gdsCode);
}

std::vector<long> Error::codesOf(const ISC_STATUS* status) {
    std::vector<long> codes;
    // A vector is at most ISC_STATUS_LENGTH long; each argument kind says how
    // many entries follow it.
    for (int i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        if (kind == isc_arg_gds) {
            if (status[i + 1] != 0) codes.push_back(static_cast<long>(status[i + 1]));
            i += 2;
        } else if (kind == isc_arg_cstring) {
            i += 3;
        } else if (kind == isc_arg_warning) {
            break;  // what follows are warnings, not the failure
        } else {
            i += 2;
        }
    }
    return codes;
}

bool Error::hasCode(long code) const {
    for (long c : gdsCodes_)
        if (c == code) return true;
    return false;
}

bool Error::isConnectionLost() const {
    // The reason (killed, idle, database down, engine down) follows
    // isc_att_shutdown in the vector; the first code is enough.
    static constexpr long kLost[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_att_shutdown,  isc_shutdown,     isc_conn_lost,
    };
    for (long code : kLost)
        if (hasCode(code)) return true;
    return false;
}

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
    Error error(lines.join(QLatin1Char('\n')), sqlCode, gds, QString::fromLatin1(state));
    error.gdsCodes_ = codesOf(status);
    return error;
}

void Error::check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) throw fromStatus(status);
}

}  // namespace ib
