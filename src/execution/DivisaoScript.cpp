#include "execution/DivisaoScript.h"

namespace {

bool letraDeNome(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'$' || c > 127;
}

// The closing delimiter of q'x...x': brackets close with their partner.
char16_t fechoDe(char16_t abre) {
    switch (abre) {
        case u'(':
            return u')';
        case u'[':
            return u']';
        case u'{':
            return u'}';
        case u'<':
            return u'>';
        default:
            return abre;
    }
}

}  // namespace

std::vector<qsizetype> TerminadoresDoScript(QStringView texto) {
    std::vector<qsizetype> arrobas;
    const qsizetype n = texto.size();
    const char16_t* t = texto.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i];
        switch (c) {
            case u'@':
                arrobas.push_back(i);
                break;
            case u'\'':
            case u'"':
                // A doubled quote inside is the quote itself: reading it as the
                // end and a new start comes to the same.
                for (++i; i < n && t[i] != c; ++i) {
                }
                break;
            case u'-':
                // As the server reads it: only a line feed ends the comment.
                if (i + 1 < n && t[i + 1] == u'-')
                    for (i += 2; i < n && t[i] != u'\n'; ++i) {
                    }
                break;
            case u'/':
                if (i + 1 < n && t[i + 1] == u'*') {
                    for (i += 2; i + 1 < n && !(t[i] == u'*' && t[i + 1] == u'/'); ++i) {
                    }
                    // On the "/" of "*/", or past the end of an open comment.
                    i = i + 1 < n ? i + 1 : n;
                }
                break;
            case u'q':
            case u'Q':
                // q'x...x' only where a word begins (not the end of a name such as SEQ).
                if (i + 2 < n && t[i + 1] == u'\'' && (i == 0 || !letraDeNome(t[i - 1]))) {
                    const char16_t fecho = fechoDe(t[i + 2]);
                    for (i += 3; i < n && !(t[i] == fecho && i + 1 < n && t[i + 1] == u'\''); ++i) {
                    }
                    i = i < n ? i + 1 : n;  // on the closing quote
                }
                break;
            default:
                break;
        }
    }
    return arrobas;
}

DivisaoScript DividirScript(QStringView texto) {
    DivisaoScript d;
    qsizetype inicio = 0;
    for (const qsizetype arroba : TerminadoresDoScript(texto)) {
        d.comandos.emplace_back(inicio, arroba - inicio);
        inicio = arroba + 1;
    }
    d.resto = inicio;
    return d;
}
