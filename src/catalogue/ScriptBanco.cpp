#include "catalogue/ScriptBanco.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <map>
#include <vector>

#include "catalogue/Objetos.h"
#include "ib/Database.h"
#include "ib/Identifier.h"
#include "ib/Query.h"

namespace {

QString nome(const QString& n) {
    return ib::quoteIdentifier(n);
}

// A column's text; null reads as "". Names come padded and are trimmed.
struct Leitor {
    ib::Query& q;
    QString texto(int c) { return q.isNull(c) ? QString() : q.asString(c); }
    QString nome(int c) { return texto(c).trimmed(); }
    qint64 numero(int c) { return q.isNull(c) ? 0 : q.value(c).toLongLong(); }
    bool nulo(int c) { return q.isNull(c); }
};

struct Dominio {
    QString nome;
    int tipo = 0, subtipo = 0, escala = 0, precisao = 0, comprimento = 0, segmento = 0;
    int charset = -1, collation = 0;
    bool notNull = false;
    QString padrao, validacao, calculo, descricao;
    QString limites;  // "[5]", "[0:3, 2]" for an array
};

struct Coluna {
    QString nome, dominio;
    bool notNull = false;
    bool temCollation = false;
    int collation = 0;
    QString padrao, descricao;
    bool identidade = false;
    QString gerador;  // an identity column's generator
};

struct Indice {
    QString nome, tabela, constraint, tipoConstraint, referenciado, expressao, descricao;
    QString regraUpdate, regraDelete;
    bool unico = false, descendente = false, inativo = false;
    QStringList campos;
};

struct Relacao {
    QString nome;
    int tipo = 0;
    QString fonteView, descricao;
    std::vector<Coluna> colunas;
};

struct Parametro {
    QString nome, dominio, padrao, campo, relacao, descricao;
    bool saida = false, notNull = false, tipoDe = false, temCollation = false;
    int collation = 0;
};

struct Procedure {
    QString nome, fonte, descricao;
    int tipo = 0;
    std::vector<Parametro> parametros;
};

// A PSQL function: its arguments, and its result as one more parameter.
struct Funcao {
    QString nome, fonte, descricao;
    bool deterministica = false;
    std::vector<Parametro> argumentos;
    Parametro retorno;
};

struct Trigger {
    QString nome, tabela, fonte, descricao;
    qint64 tipo = 0;
    int posicao = 0;
    bool inativa = false;
};

struct Comando {
    QString texto;
    bool psql = false;
};

bool nomeGerado(const QString& n, const char* padrao) {
    return QRegularExpression(QString::fromLatin1(padrao)).match(n).hasMatch();
}

bool dominioDoUsuario(const QString& n) {
    return !nomeGerado(n, "^RDB\\$[0-9]+$");
}

QString regra(const QString& quando, const QString& acao) {
    const QString a = acao.trimmed().toUpper();
    if (a.isEmpty() || a == QLatin1String("RESTRICT") || a == QLatin1String("NO ACTION")) return {};
    return QStringLiteral(" ON ") + quando + QLatin1Char(' ') + a;
}

class Leitura {
public:
    Leitura(ib::Database& banco, ib::Transaction& transacao,
            const std::function<void(const QString&)>& andamento)
        : banco_(banco), transacao_(transacao), andamento_(andamento) {}

    std::vector<Comando> ler() {
        lerCharsets();
        lerDominios();
        lerRelacoes();
        lerIndices();
        lerChecks();
        lerGeradores();
        lerExcecoes();
        lerProcedures();
        lerFuncoes();
        lerTriggers();
        lerDependencias();
        escrever();
        return std::move(comandos_);
    }

private:
    void avisar(const char* parte) {
        if (andamento_) andamento_(QString::fromUtf8(parte));
    }

    // The query is open on its first row; a loop over it reads them all.
    void abrir(ib::Query& q, const char* sql) {
        q.setParamCheck(false);
        q.setSql(QString::fromLatin1(sql));
        q.open();
    }

    void lerCharsets() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q, "SELECT RDB$CHARACTER_SET_ID, RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS");
        for (; !q.eof(); q.next()) charsets_[int(l.numero(0))] = l.nome(1);
        abrir(q,
              "SELECT RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME FROM "
              "RDB$COLLATIONS");
        for (; !q.eof(); q.next()) collations_[{int(l.numero(0)), int(l.numero(1))}] = l.nome(2);
        abrir(q, "SELECT RDB$CHARACTER_SET_NAME, RDB$DESCRIPTION FROM RDB$DATABASE");
        const QString padrao = q.eof() ? QString() : l.nome(0);
        descricaoBanco_ = q.eof() ? QString() : l.texto(1);
        charsetPadrao_ = 0;  // NONE when the database names none
        for (auto it = charsets_.begin(); it != charsets_.end(); ++it)
            if (!padrao.isEmpty() && it->second == padrao) charsetPadrao_ = it->first;
    }

    void lerDominios() {
        avisar("Domínios");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$FIELD_NAME, RDB$DIMENSION, RDB$LOWER_BOUND, RDB$UPPER_BOUND "
              "FROM RDB$FIELD_DIMENSIONS ORDER BY RDB$FIELD_NAME, RDB$DIMENSION");
        QHash<QString, QStringList> limites;
        for (; !q.eof(); q.next()) {
            const qint64 inferior = l.numero(2);
            const QString superior = QString::number(l.numero(3));
            limites[l.nome(0)] << (inferior == 1
                                       ? superior
                                       : QString::number(inferior) + QLatin1Char(':') + superior);
        }
        abrir(q,
              "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_SCALE, "
              "RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH, RDB$FIELD_LENGTH, RDB$SEGMENT_LENGTH, "
              "RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, "
              "RDB$VALIDATION_SOURCE, RDB$COMPUTED_SOURCE, RDB$DIMENSIONS, RDB$DESCRIPTION "
              "FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FIELD_NAME");
        for (; !q.eof(); q.next()) {
            Dominio d;
            d.nome = l.nome(0);
            d.tipo = int(l.numero(1));
            d.subtipo = int(l.numero(2));
            d.escala = int(l.numero(3));
            d.precisao = int(l.numero(4));
            d.comprimento = int(l.nulo(5) ? l.numero(6) : l.numero(5));
            d.segmento = int(l.numero(7));
            d.charset = l.nulo(8) ? -1 : int(l.numero(8));
            d.collation = int(l.numero(9));
            d.notNull = l.numero(10) == 1;
            d.padrao = l.texto(11).trimmed();
            d.validacao = l.texto(12).trimmed();
            d.calculo = l.texto(13).trimmed();
            if (l.numero(14) > 0)
                d.limites =
                    QLatin1Char('[') + limites.value(d.nome).join(QStringLiteral(", ")) + ']';
            d.descricao = l.texto(15);
            if (dominioDoUsuario(d.nome)) ordemDominios_ << d.nome;
            dominios_.insert(d.nome, std::move(d));
        }
    }

    void lerRelacoes() {
        avisar("Tabelas");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$RELATION_NAME, RDB$RELATION_TYPE, RDB$VIEW_SOURCE, RDB$DESCRIPTION, "
              "RDB$VIEW_BLR FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
              "ORDER BY RDB$RELATION_NAME");
        for (; !q.eof(); q.next()) {
            Relacao r;
            r.nome = l.nome(0);
            r.tipo = int(l.numero(1));
            if (r.tipo == 0 && !l.nulo(4)) r.tipo = 1;
            r.fonteView = l.texto(2);
            r.descricao = l.texto(3);
            indiceRelacao_.insert(r.nome, relacoes_.size());
            relacoes_.push_back(std::move(r));
        }
        abrir(q,
              "SELECT F.RDB$RELATION_NAME, F.RDB$FIELD_NAME, F.RDB$FIELD_SOURCE, F.RDB$NULL_FLAG, "
              "F.RDB$DEFAULT_SOURCE, F.RDB$COLLATION_ID, F.RDB$DESCRIPTION, F.RDB$IDENTITY_TYPE, "
              "F.RDB$GENERATOR_NAME FROM RDB$RELATION_FIELDS F JOIN RDB$RELATIONS R ON "
              "R.RDB$RELATION_NAME = F.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
              "ORDER BY F.RDB$RELATION_NAME, F.RDB$FIELD_POSITION");
        for (; !q.eof(); q.next()) {
            const auto it = indiceRelacao_.constFind(l.nome(0));
            if (it == indiceRelacao_.constEnd()) continue;
            Coluna c;
            c.nome = l.nome(1);
            c.dominio = l.nome(2);
            c.notNull = l.numero(3) == 1;
            c.padrao = l.texto(4).trimmed();
            c.temCollation = !l.nulo(5);
            c.collation = int(l.numero(5));
            c.descricao = l.texto(6);
            c.identidade = !l.nulo(7);
            c.gerador = l.nome(8);
            if (c.identidade && !c.gerador.isEmpty()) geradoresLidos_ << c.gerador;
            relacoes_[*it].colunas.push_back(std::move(c));
        }
    }

    void lerIndices() {
        avisar("Índices");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S JOIN "
              "RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME JOIN RDB$RELATIONS R ON "
              "R.RDB$RELATION_NAME = I.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
              "ORDER BY S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION");
        QHash<QString, QStringList> segmentos;
        for (; !q.eof(); q.next()) segmentos[l.nome(0)] << l.nome(1);
        abrir(q,
              "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
              "I.RDB$INDEX_INACTIVE, I.RDB$FOREIGN_KEY, I.RDB$EXPRESSION_SOURCE, "
              "I.RDB$DESCRIPTION, C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, "
              "F.RDB$UPDATE_RULE, F.RDB$DELETE_RULE FROM RDB$INDICES I JOIN RDB$RELATIONS R ON "
              "R.RDB$RELATION_NAME = I.RDB$RELATION_NAME LEFT JOIN RDB$RELATION_CONSTRAINTS C ON "
              "C.RDB$INDEX_NAME = I.RDB$INDEX_NAME LEFT JOIN RDB$REF_CONSTRAINTS F ON "
              "F.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) "
              "= 0 ORDER BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME");
        for (; !q.eof(); q.next()) {
            Indice i;
            i.nome = l.nome(0);
            i.tabela = l.nome(1);
            i.unico = l.numero(2) == 1;
            i.descendente = l.numero(3) == 1;
            i.inativo = l.numero(4) == 1;
            i.referenciado = l.nome(5);
            i.expressao = l.texto(6).trimmed();
            i.descricao = l.texto(7);
            i.constraint = l.nome(8);
            i.tipoConstraint = l.nome(9);
            i.regraUpdate = l.nome(10);
            i.regraDelete = l.nome(11);
            i.campos = segmentos.value(i.nome);
            posicaoIndice_.insert(i.nome, indices_.size());
            indices_.push_back(std::move(i));
        }
    }

    void lerChecks() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        // Each CHECK has two triggers of the server's, one per event: the one
        // before insert carries the text once.
        abrir(q,
              "SELECT C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME, T.RDB$TRIGGER_SOURCE FROM "
              "RDB$RELATION_CONSTRAINTS C JOIN RDB$CHECK_CONSTRAINTS K ON K.RDB$CONSTRAINT_NAME = "
              "C.RDB$CONSTRAINT_NAME JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = "
              "K.RDB$TRIGGER_NAME WHERE C.RDB$CONSTRAINT_TYPE = 'CHECK' AND T.RDB$TRIGGER_TYPE = "
              "1 ORDER BY C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_NAME");
        for (; !q.eof(); q.next()) {
            const QString tabela = l.nome(0), constraint = l.nome(1);
            const QString fonte = l.texto(2).trimmed();
            if (fonte.isEmpty()) continue;
            QString texto = QStringLiteral("ALTER TABLE ") + nome(tabela) + QStringLiteral(" ADD ");
            if (!nomeGerado(constraint, "^INTEG_[0-9]+$"))
                texto += QStringLiteral("CONSTRAINT ") + nome(constraint) + QLatin1Char(' ');
            checks_.push_back({texto + fonte, false});
        }
    }

    void lerGeradores() {
        avisar("Generators");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$GENERATOR_NAME, RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT, "
              "RDB$DESCRIPTION FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY "
              "RDB$GENERATOR_NAME");
        for (; !q.eof(); q.next()) {
            Gerador g{l.nome(0), l.numero(1), l.numero(2), l.texto(3)};
            geradoresLidos_ << g.nome;
            geradores_.push_back(std::move(g));
        }
        // Their current values, many to a statement.
        constexpr int kPorConsulta = 200;
        for (qsizetype i = 0; i < geradoresLidos_.size(); i += kPorConsulta) {
            QStringList colunas;
            const qsizetype fim = std::min(geradoresLidos_.size(), i + kPorConsulta);
            for (qsizetype j = i; j < fim; ++j)
                colunas << QStringLiteral("GEN_ID(") + nome(geradoresLidos_[j]) +
                               QStringLiteral(", 0)");
            q.setSql(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM RDB$DATABASE"));
            q.open();
            for (qsizetype j = i; j < fim; ++j)
                valores_.insert(geradoresLidos_[j], l.numero(int(j - i)));
        }
    }

    void lerExcecoes() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$DESCRIPTION FROM RDB$EXCEPTIONS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$EXCEPTION_NAME");
        for (; !q.eof(); q.next()) {
            const QString n = l.nome(0);
            comandosExcecoes_.push_back({QStringLiteral("CREATE EXCEPTION ") + nome(n) +
                                             QLatin1Char(' ') + ib::quoteLiteral(l.texto(1)),
                                         false});
            comentar(QStringLiteral("EXCEPTION ") + nome(n), l.texto(2));
        }
    }

    void lerProcedures() {
        avisar("Procedures");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE, RDB$PROCEDURE_TYPE, "
              "RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
              "RDB$PACKAGE_NAME IS NULL ORDER BY RDB$PROCEDURE_NAME");
        QHash<QString, size_t> posicao;
        for (; !q.eof(); q.next()) {
            Procedure p{l.nome(0), l.texto(1), l.texto(3), int(l.numero(2)), {}};
            posicao.insert(p.nome, procedures_.size());
            procedures_.push_back(std::move(p));
        }
        abrir(q,
              "SELECT RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, RDB$PARAMETER_TYPE, "
              "RDB$FIELD_SOURCE, RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, "
              "RDB$PARAMETER_MECHANISM, RDB$FIELD_NAME, RDB$RELATION_NAME, RDB$DESCRIPTION FROM "
              "RDB$PROCEDURE_PARAMETERS WHERE RDB$PACKAGE_NAME IS NULL AND "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PROCEDURE_NAME, "
              "RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER");
        for (; !q.eof(); q.next()) {
            const auto it = posicao.constFind(l.nome(0));
            if (it == posicao.constEnd()) continue;
            Parametro p;
            p.nome = l.nome(1);
            p.saida = l.numero(2) == 1;
            p.dominio = l.nome(3);
            p.notNull = l.numero(4) == 1;
            p.padrao = l.texto(5).trimmed();
            p.temCollation = !l.nulo(6);
            p.collation = int(l.numero(6));
            p.tipoDe = l.numero(7) == 1;
            p.campo = l.nome(8);
            p.relacao = l.nome(9);
            p.descricao = l.texto(10);
            procedures_[*it].parametros.push_back(std::move(p));
        }
    }

    void lerFuncoes() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        // PSQL functions only: the external ones (UDFs) live in a library of
        // the server's, not in the database.
        abrir(q,
              "SELECT RDB$FUNCTION_NAME, RDB$FUNCTION_SOURCE, RDB$DETERMINISTIC_FLAG, "
              "RDB$DESCRIPTION, RDB$RETURN_ARGUMENT FROM RDB$FUNCTIONS WHERE "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL AND "
              "COALESCE(RDB$LEGACY_FLAG, 0) = 0 AND RDB$FUNCTION_SOURCE IS NOT NULL "
              "ORDER BY RDB$FUNCTION_NAME");
        QHash<QString, size_t> posicao;
        QHash<QString, qint64> retorno;
        for (; !q.eof(); q.next()) {
            Funcao f;
            f.nome = l.nome(0);
            f.fonte = l.texto(1);
            f.deterministica = l.numero(2) == 1;
            f.descricao = l.texto(3);
            retorno.insert(f.nome, l.numero(4));
            posicao.insert(f.nome, funcoes_.size());
            funcoes_.push_back(std::move(f));
        }
        if (funcoes_.empty()) return;
        abrir(q,
              "SELECT RDB$FUNCTION_NAME, RDB$ARGUMENT_POSITION, RDB$ARGUMENT_NAME, "
              "RDB$FIELD_SOURCE, RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, "
              "RDB$ARGUMENT_MECHANISM, RDB$FIELD_NAME, RDB$RELATION_NAME, RDB$DESCRIPTION FROM "
              "RDB$FUNCTION_ARGUMENTS WHERE RDB$PACKAGE_NAME IS NULL AND "
              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$FUNCTION_NAME, "
              "RDB$ARGUMENT_POSITION");
        for (; !q.eof(); q.next()) {
            const QString n = l.nome(0);
            const auto it = posicao.constFind(n);
            if (it == posicao.constEnd()) continue;
            Parametro p;
            p.nome = l.nome(2);
            p.dominio = l.nome(3);
            p.notNull = l.numero(4) == 1;
            p.padrao = l.texto(5).trimmed();
            p.temCollation = !l.nulo(6);
            p.collation = int(l.numero(6));
            p.tipoDe = l.numero(7) == 1;
            p.campo = l.nome(8);
            p.relacao = l.nome(9);
            p.descricao = l.texto(10);
            Funcao& f = funcoes_[*it];
            if (l.numero(1) == retorno.value(n))
                f.retorno = std::move(p);
            else
                f.argumentos.push_back(std::move(p));
        }
    }

    void lerTriggers() {
        avisar("Triggers");
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
              "RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE, RDB$DESCRIPTION "
              "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY "
              "RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME");
        for (; !q.eof(); q.next())
            triggers_.push_back({l.nome(0), l.nome(1), l.texto(5), l.texto(6), l.numero(2),
                                 int(l.numero(3)), l.numero(4) == 1});
    }

    void lerDependencias() {
        ib::Query q(&banco_, &transacao_);
        Leitor l{q};
        abrir(q,
              "SELECT DISTINCT RDB$DEPENDENT_NAME, RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES "
              "WHERE RDB$DEPENDENT_TYPE = 1 AND RDB$DEPENDED_ON_TYPE IN (0, 1)");
        for (; !q.eof(); q.next()) dependencias_[l.nome(0)] << l.nome(1);
    }

    // ---- the text ----

    QString charsetDe(int id) const {
        const auto it = charsets_.find(id);
        return it == charsets_.end() ? QString() : it->second;
    }

    QString collationDe(int charset, int collation) const {
        const auto it = collations_.find({charset, collation});
        return it == collations_.end() ? QString() : it->second;
    }

    static bool temTexto(const Dominio& d) {
        return d.tipo == 14 || d.tipo == 37 || d.tipo == 40 || (d.tipo == 261 && d.subtipo == 1);
    }

    // The type as a declaration writes it, its character set when it is not
    // the database's.
    QString tipo(const Dominio& d) const {
        QString t;
        const bool exato = (d.tipo == 7 || d.tipo == 8 || d.tipo == 16) &&
                           (d.subtipo == 1 || d.subtipo == 2 || d.escala < 0);
        if (exato) {
            const int precisao = d.precisao > 0 ? d.precisao
                                 : d.tipo == 7  ? 4
                                 : d.tipo == 8  ? 9
                                                : 18;
            t = QLatin1String(d.subtipo == 2 ? "DECIMAL(" : "NUMERIC(") +
                QString::number(precisao) + QLatin1Char(',') + QString::number(-d.escala) + ')';
        } else {
            switch (d.tipo) {
                case 7:
                    t = QStringLiteral("SMALLINT");
                    break;
                case 8:
                    t = QStringLiteral("INTEGER");
                    break;
                case 16:
                    t = QStringLiteral("BIGINT");
                    break;
                case 10:
                    t = QStringLiteral("FLOAT");
                    break;
                case 27:
                    t = QStringLiteral("DOUBLE PRECISION");
                    break;
                case 12:
                    t = QStringLiteral("DATE");
                    break;
                case 13:
                    t = QStringLiteral("TIME");
                    break;
                case 35:
                    t = QStringLiteral("TIMESTAMP");
                    break;
                case 23:
                    t = QStringLiteral("BOOLEAN");
                    break;
                case 14:
                    t = QStringLiteral("CHAR(%1)").arg(d.comprimento);
                    break;
                case 37:
                    t = QStringLiteral("VARCHAR(%1)").arg(d.comprimento);
                    break;
                case 40:
                    t = QStringLiteral("CSTRING(%1)").arg(d.comprimento);
                    break;
                case 261:
                    t = d.subtipo == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT")
                                       : QStringLiteral("BLOB SUB_TYPE %1").arg(d.subtipo);
                    if (d.segmento > 0 && d.segmento != 80)
                        t += QStringLiteral(" SEGMENT SIZE %1").arg(d.segmento);
                    break;
                default:
                    t = QStringLiteral("BLOB");
                    break;
            }
        }
        t += d.limites;
        if (temTexto(d) && d.charset >= 0 && d.charset != charsetPadrao_)
            t += QStringLiteral(" CHARACTER SET ") + nome(charsetDe(d.charset));
        return t;
    }

    QString collate(const Dominio& d, int collation) const {
        if (!temTexto(d) || collation == 0 || d.charset < 0) return {};
        const QString c = collationDe(d.charset, collation);
        return c.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + nome(c);
    }

    void comentar(const QString& objeto, const QString& descricao) {
        if (descricao.isEmpty()) return;
        comentarios_.push_back({QStringLiteral("COMMENT ON ") + objeto + QStringLiteral(" IS ") +
                                    ib::quoteLiteral(descricao),
                                false});
    }

    void escreverDominios() {
        for (const QString& n : ordemDominios_) {
            const Dominio& d = dominios_[n];
            QString t = QStringLiteral("CREATE DOMAIN ") + nome(n) + QStringLiteral(" AS ");
            if (!d.calculo.isEmpty()) continue;  // not a domain one can declare
            t += tipo(d);
            if (!d.padrao.isEmpty()) t += QLatin1Char(' ') + d.padrao;
            if (d.notNull) t += QStringLiteral(" NOT NULL");
            if (!d.validacao.isEmpty()) t += QLatin1Char(' ') + d.validacao;
            t += collate(d, d.collation);
            comandos_.push_back({t, false});
            comentar(QStringLiteral("DOMAIN ") + nome(n), d.descricao);
        }
    }

    QString linhaColuna(const Coluna& c) const {
        QString t = QStringLiteral("    ") + nome(c.nome) + QLatin1Char(' ');
        const auto it = dominios_.constFind(c.dominio);
        if (it == dominios_.constEnd()) return t + nome(c.dominio);
        const Dominio& d = *it;
        // With its type, or the connection's character set would decide it;
        // but a type cannot carry a collation here, and one that is not the
        // default came from the expression, which gives it again.
        if (!d.calculo.isEmpty())
            return t +
                   (collate(d, d.collation).isEmpty() ? tipo(d) + QLatin1Char(' ') : QString()) +
                   QStringLiteral("COMPUTED BY ") + entreParenteses(d.calculo);
        const bool doUsuario = dominioDoUsuario(c.dominio);
        t += doUsuario ? nome(c.dominio) : tipo(d);
        if (c.identidade) return t + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        const QString padrao = !c.padrao.isEmpty() ? c.padrao : doUsuario ? QString() : d.padrao;
        if (!padrao.isEmpty()) t += QLatin1Char(' ') + padrao;
        if (c.notNull || (!doUsuario && d.notNull)) t += QStringLiteral(" NOT NULL");
        if (doUsuario) {
            if (c.temCollation && c.collation != d.collation) t += collate(d, c.collation);
        } else {
            t += collate(d, c.temCollation ? c.collation : d.collation);
        }
        return t;
    }

    void escreverTabelas() {
        for (const Relacao& r : relacoes_) {
            if (r.tipo == 1 || r.tipo == 3) continue;
            QStringList linhas;
            for (const Coluna& c : r.colunas) linhas << linhaColuna(c);
            QString t = QLatin1String(r.tipo == 4 || r.tipo == 5 ? "CREATE GLOBAL TEMPORARY TABLE "
                                                                 : "CREATE TABLE ") +
                        nome(r.nome) + QStringLiteral(" (\n") + linhas.join(QStringLiteral(",\n")) +
                        QStringLiteral("\n)");
            if (r.tipo == 4) t += QStringLiteral(" ON COMMIT PRESERVE ROWS");
            if (r.tipo == 5) t += QStringLiteral(" ON COMMIT DELETE ROWS");
            comandos_.push_back({t, false});
            comentar(QStringLiteral("TABLE ") + nome(r.nome), r.descricao);
            for (const Coluna& c : r.colunas) {
                comentar(QStringLiteral("COLUMN ") + nome(r.nome) + QLatin1Char('.') + nome(c.nome),
                         c.descricao);
                // An identity column goes on from where it was.
                if (c.identidade && valores_.contains(c.gerador))
                    valoresIdentidade_.push_back({QStringLiteral("ALTER TABLE ") + nome(r.nome) +
                                                      QStringLiteral(" ALTER ") + nome(c.nome) +
                                                      QStringLiteral(" RESTART WITH ") +
                                                      QString::number(valores_.value(c.gerador)),
                                                  false});
            }
        }
    }

    static QString campos(const QStringList& lista) {
        QStringList n;
        for (const QString& c : lista) n << nome(c);
        return n.join(QStringLiteral(", "));
    }

    QString chave(const Indice& i) const {
        QString t = QStringLiteral("ALTER TABLE ") + nome(i.tabela) + QStringLiteral(" ADD ");
        if (!nomeGerado(i.constraint, "^INTEG_[0-9]+$"))
            t += QStringLiteral("CONSTRAINT ") + nome(i.constraint) + QLatin1Char(' ');
        t += i.tipoConstraint + QStringLiteral(" (") + campos(i.campos) + QLatin1Char(')');
        if (i.tipoConstraint == QLatin1String("FOREIGN KEY")) {
            const auto it = posicaoIndice_.constFind(i.referenciado);
            if (it != posicaoIndice_.constEnd()) {
                const Indice& ref = indices_[*it];
                t += QStringLiteral(" REFERENCES ") + nome(ref.tabela) + QStringLiteral(" (") +
                     campos(ref.campos) + QLatin1Char(')');
            }
            t += regra(QStringLiteral("UPDATE"), i.regraUpdate) +
                 regra(QStringLiteral("DELETE"), i.regraDelete);
        }
        // The index keeps its own name (and direction) when it has one.
        const bool nomeDoServidor = nomeGerado(i.nome, "^RDB\\$(PRIMARY|FOREIGN)?[0-9]+$");
        if (!nomeDoServidor && i.nome != i.constraint)
            t += QLatin1String(i.descendente ? " USING DESCENDING INDEX " : " USING INDEX ") +
                 nome(i.nome);
        else if (i.descendente)
            t += QStringLiteral(" USING DESCENDING INDEX ") + nome(i.nome);
        return t;
    }

    void escreverChaves() {
        for (const char* tipo : {"PRIMARY KEY", "UNIQUE", "FOREIGN KEY"})
            for (const Indice& i : indices_)
                if (i.tipoConstraint == QLatin1String(tipo)) comandos_.push_back({chave(i), false});
    }

    void escreverIndices() {
        for (const Indice& i : indices_) {
            if (!i.tipoConstraint.isEmpty()) {
                comentar(QStringLiteral("INDEX ") + nome(i.nome), i.descricao);
                continue;
            }
            QString t = QStringLiteral("CREATE ");
            if (i.unico) t += QStringLiteral("UNIQUE ");
            if (i.descendente) t += QStringLiteral("DESCENDING ");
            t += QStringLiteral("INDEX ") + nome(i.nome) + QStringLiteral(" ON ") + nome(i.tabela);
            if (!i.expressao.isEmpty())
                t += QStringLiteral(" COMPUTED BY ") + entreParenteses(i.expressao);
            else
                t += QStringLiteral(" (") + campos(i.campos) + QLatin1Char(')');
            comandos_.push_back({t, false});
            if (i.inativo)
                comandos_.push_back(
                    {QStringLiteral("ALTER INDEX ") + nome(i.nome) + QStringLiteral(" INACTIVE"),
                     false});
            comentar(QStringLiteral("INDEX ") + nome(i.nome), i.descricao);
        }
    }

    QString parametro(const Parametro& p) const {
        // A function's result has no name.
        QString t =
            p.nome.isEmpty() ? QString() : QStringLiteral("    ") + nome(p.nome) + QLatin1Char(' ');
        const auto it = dominios_.constFind(p.dominio);
        const Dominio* d = it == dominios_.constEnd() ? nullptr : &*it;
        if (!p.relacao.isEmpty())
            t += QStringLiteral("TYPE OF COLUMN ") + nome(p.relacao) + QLatin1Char('.') +
                 nome(p.campo);
        else if (dominioDoUsuario(p.dominio))
            t += (p.tipoDe ? QStringLiteral("TYPE OF ") : QString()) + nome(p.dominio);
        else if (d)
            t += tipo(*d);
        if (p.notNull) t += QStringLiteral(" NOT NULL");
        if (d && p.temCollation && (!dominioDoUsuario(p.dominio) || p.collation != d->collation))
            t += collate(*d, p.collation);
        if (!p.padrao.isEmpty()) t += QLatin1Char(' ') + p.padrao;
        return t;
    }

    QString cabecalho(const char* verbo, const Procedure& p) const {
        QStringList entrada, saida;
        for (const Parametro& x : p.parametros) (x.saida ? saida : entrada) << parametro(x);
        QString t = QString::fromLatin1(verbo) + nome(p.nome);
        if (!entrada.isEmpty())
            t += QStringLiteral(" (\n") + entrada.join(QStringLiteral(",\n")) + QLatin1Char(')');
        if (!saida.isEmpty())
            t += QStringLiteral("\nRETURNS (\n") + saida.join(QStringLiteral(",\n")) +
                 QLatin1Char(')');
        return t + QStringLiteral("\nAS\n");
    }

    void escreverProceduresVazias() {
        for (const Procedure& p : procedures_) {
            bool comSaida = false;
            for (const Parametro& x : p.parametros) comSaida |= x.saida;
            // A selectable one stays selectable, so that a view may read it.
            comandos_.push_back({cabecalho("CREATE PROCEDURE ", p) +
                                     QLatin1String(p.tipo == 1 && comSaida ? "BEGIN SUSPEND; END"
                                                                           : "BEGIN EXIT; END"),
                                 true});
        }
    }

    QString cabecalhoFuncao(const char* verbo, const Funcao& f) const {
        QStringList argumentos;
        for (const Parametro& x : f.argumentos) argumentos << parametro(x);
        QString t = QString::fromLatin1(verbo) + nome(f.nome);
        if (!argumentos.isEmpty())
            t += QStringLiteral(" (\n") + argumentos.join(QStringLiteral(",\n")) + QLatin1Char(')');
        t += QStringLiteral("\nRETURNS ") + parametro(f.retorno);
        if (f.deterministica) t += QStringLiteral(" DETERMINISTIC");
        return t + QStringLiteral("\nAS\n");
    }

    void escreverFuncoesVazias() {
        for (const Funcao& f : funcoes_)
            comandos_.push_back(
                {cabecalhoFuncao("CREATE FUNCTION ", f) + QStringLiteral("BEGIN RETURN NULL; END"),
                 true});
    }

    void escreverFuncoes() {
        for (const Funcao& f : funcoes_) {
            comandos_.push_back({cabecalhoFuncao("ALTER FUNCTION ", f) + f.fonte.trimmed(), true});
            comentar(QStringLiteral("FUNCTION ") + nome(f.nome), f.descricao);
        }
    }

    void escreverProcedures() {
        for (const Procedure& p : procedures_) {
            if (!p.fonte.trimmed().isEmpty())
                comandos_.push_back({cabecalho("ALTER PROCEDURE ", p) + p.fonte.trimmed(), true});
            comentar(QStringLiteral("PROCEDURE ") + nome(p.nome), p.descricao);
            for (const Parametro& x : p.parametros)
                comentar(
                    QStringLiteral("PARAMETER ") + nome(p.nome) + QLatin1Char('.') + nome(x.nome),
                    x.descricao);
        }
    }

    // Each view after the views it reads.
    void escreverViews() {
        QSet<QString> feitas;
        QSet<QString> views;
        for (const Relacao& r : relacoes_)
            if (r.tipo == 1) views << r.nome;
        std::function<void(const Relacao&)> escrever = [&](const Relacao& r) {
            if (feitas.contains(r.nome)) return;
            feitas << r.nome;
            for (const QString& d : dependencias_.value(r.nome))
                if (views.contains(d) && d != r.nome) escrever(relacoes_[indiceRelacao_.value(d)]);
            QStringList colunas;
            for (const Coluna& c : r.colunas) colunas << nome(c.nome);
            comandos_.push_back({QStringLiteral("CREATE VIEW ") + nome(r.nome) +
                                     QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) +
                                     QStringLiteral(")\nAS\n") + r.fonteView.trimmed(),
                                 false});
            comentar(QStringLiteral("VIEW ") + nome(r.nome), r.descricao);
            for (const Coluna& c : r.colunas)
                comentar(QStringLiteral("COLUMN ") + nome(r.nome) + QLatin1Char('.') + nome(c.nome),
                         c.descricao);
        };
        for (const Relacao& r : relacoes_)
            if (r.tipo == 1) escrever(r);
    }

    void escreverTriggers() {
        for (const Trigger& t : triggers_) {
            if (t.fonte.trimmed().isEmpty()) continue;
            QString texto = QStringLiteral("CREATE TRIGGER ") + nome(t.nome);
            if (!t.tabela.isEmpty()) texto += QStringLiteral(" FOR ") + nome(t.tabela);
            texto += QLatin1String(t.inativa ? "\nINACTIVE " : "\nACTIVE ") +
                     EventosTrigger(t.tipo) + QStringLiteral(" POSITION ") +
                     QString::number(t.posicao) + QLatin1Char('\n') + t.fonte.trimmed();
            comandos_.push_back({texto, true});
            comentar(QStringLiteral("TRIGGER ") + nome(t.nome), t.descricao);
        }
    }

    void confirmar() { comandos_.push_back({QStringLiteral("COMMIT WORK"), false}); }

    void escrever() {
        avisar("Script");
        escreverDominios();
        for (Comando& c : comandosExcecoes_) comandos_.push_back(std::move(c));
        for (const Gerador& g : geradores_) {
            QString t = QStringLiteral("CREATE SEQUENCE ") + nome(g.nome);
            if (g.inicial != 0) t += QStringLiteral(" START WITH ") + QString::number(g.inicial);
            if (g.incremento != 1 && g.incremento != 0)
                t += QStringLiteral(" INCREMENT BY ") + QString::number(g.incremento);
            comandos_.push_back({t, false});
            // SET GENERATOR leaves the initial value as it is; RESTART WITH would not.
            comandos_.push_back({QStringLiteral("SET GENERATOR ") + nome(g.nome) +
                                     QStringLiteral(" TO ") +
                                     QString::number(valores_.value(g.nome)),
                                 false});
            comentar(QStringLiteral("SEQUENCE ") + nome(g.nome), g.descricao);
        }
        confirmar();
        escreverTabelas();
        for (Comando& c : valoresIdentidade_) comandos_.push_back(std::move(c));
        confirmar();
        escreverChaves();
        confirmar();
        escreverIndices();
        escreverProceduresVazias();
        escreverFuncoesVazias();
        confirmar();
        escreverViews();
        confirmar();
        for (Comando& c : checks_) comandos_.push_back(std::move(c));
        escreverProcedures();
        escreverFuncoes();
        confirmar();
        escreverTriggers();
        confirmar();
        comentar(QStringLiteral("DATABASE"), descricaoBanco_);
        for (Comando& c : comentarios_) comandos_.push_back(std::move(c));
        if (!comentarios_.empty()) confirmar();
    }

    struct Gerador {
        QString nome;
        qint64 inicial = 0, incremento = 1;
        QString descricao;
    };

    ib::Database& banco_;
    ib::Transaction& transacao_;
    const std::function<void(const QString&)>& andamento_;
    std::map<int, QString> charsets_;
    std::map<std::pair<int, int>, QString> collations_;
    int charsetPadrao_ = 0;
    QString descricaoBanco_;
    QHash<QString, Dominio> dominios_;
    QStringList ordemDominios_;
    std::vector<Relacao> relacoes_;
    QHash<QString, size_t> indiceRelacao_;
    std::vector<Indice> indices_;
    QHash<QString, size_t> posicaoIndice_;
    std::vector<Comando> checks_, comandosExcecoes_, comentarios_, valoresIdentidade_;
    std::vector<Gerador> geradores_;
    QStringList geradoresLidos_;
    QHash<QString, qint64> valores_;
    std::vector<Procedure> procedures_;
    std::vector<Funcao> funcoes_;
    std::vector<Trigger> triggers_;
    QHash<QString, QStringList> dependencias_;
    std::vector<Comando> comandos_;
};

}  // namespace

QString ScriptBanco(ib::Database& banco, ib::Transaction& transacao, FormaScript forma,
                    const std::function<void(const QString&)>& andamento) {
    transacao.ensureStarted();
    const std::vector<Comando> comandos = Leitura(banco, transacao, andamento).ler();
    QString texto;
    bool emTerm = false;
    for (const Comando& c : comandos) {
        if (forma == FormaScript::Arroba) {
            // A body's "@" goes on a line of its own, after the body's last "END".
            texto += c.texto + QLatin1String(c.psql ? "\n@\n\n" : " @\n\n");
            continue;
        }
        if (c.psql && !emTerm) texto += QStringLiteral("SET TERM ^ ;\n\n");
        if (!c.psql && emTerm) texto += QStringLiteral("SET TERM ; ^\n\n");
        emTerm = c.psql;
        texto += c.texto + QLatin1String(c.psql ? "^\n\n" : ";\n\n");
    }
    if (emTerm) texto += QStringLiteral("SET TERM ; ^\n");
    return texto;
}
