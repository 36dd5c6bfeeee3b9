// The service manager's replies as the services read them: the input is a run
// of replies (each a two-byte little-endian length and its bytes), read in
// turn as the output lines of a service, then as the pieces of a user list,
// and each as a running state and a server version.
#include <ibase.h>

#include <QByteArray>
#include <vector>

#include "Fuzz.h"
#include "ib/Replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    std::vector<QByteArrayView> replies;
    for (std::size_t i = 0; i + 2 <= tamanho;) {
        const std::size_t n =
            std::min<std::size_t>(dados[i] | (dados[i + 1] << 8), tamanho - i - 2);
        replies.emplace_back(dados + i + 2, static_cast<qsizetype>(n));
        i += 2 + n;
    }

    // Lines, as Service::pollLine puts them together.
    QByteArray partial;
    QStringList linhas;
    qsizetype recebido = 0;
    for (const QByteArrayView reply : replies) {
        recebido += reply.size();
        const ib::ServiceLine got = ib::readServiceLine(reply, partial);
        EXIGIR(partial.size() <= recebido);
        if (!got.line) break;
        if (got.waiting) continue;
        if (partial.isEmpty()) break;
        linhas << QString::fromUtf8(partial);
        partial.clear();
        recebido = 0;
    }

    // Users, as SecurityService::readUsers puts them together.
    QByteArray lista;
    for (const QByteArrayView reply : replies) {
        const qsizetype antes = lista.size();
        if (!ib::readUsersPiece(reply, lista)) {
            EXIGIR(lista.size() == antes);
            break;
        }
        EXIGIR(lista.size() > antes && lista.size() - antes <= reply.size());
    }
    const QList<ib::UserRecord> usuarios = ib::readUsers(lista);
    EXIGIR(usuarios.size() <= lista.count(char(isc_spb_sec_username)));

    for (const QByteArrayView reply : replies) {
        (void)ib::readRunning(reply);
        EXIGIR(ib::readServerVersion(reply).size() <= reply.size());
    }
    return 0;
}
