#include "builders/AlteraCampo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "builders/Comum.h"
#include "catalogue/Objetos.h"
#include "ib/Error.h"
#include "ib/Identifier.h"
#include "ib/Query.h"
#include "platform/GravacaoSegura.h"
#include "platform/Shell.h"
#include "workspace/Principal.h"

namespace {

const QString kHifens = QStringLiteral("-----------------------------");

QLineEdit* campoSomenteLeitura(QWidget* pai) {
    auto* campo = new QLineEdit(pai);
    campo->setReadOnly(true);
    campo->setFont(QFont(QStringLiteral("Courier New")));
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, QColor(202, 202, 202));
    campo->setPalette(p);
    Maiusculas(campo);
    return campo;
}

}  // namespace

TFAlteraCampo::TFAlteraCampo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAlteraCampo"));
    setWindowTitle(QStringLiteral("Alterar Campo"));
    MolduraDialogo(this, 424, 109);

    (new QLabel(QStringLiteral("Campo"), this))->setGeometry(8, 8, 130, 16);
    EdCampo = campoSomenteLeitura(this);
    EdCampo->setObjectName(QStringLiteral("EdCampo"));
    EdCampo->setGeometry(8, 26, 130, 24);
    (new QLabel(QStringLiteral("Tipo atual do campo"), this))->setGeometry(146, 8, 130, 16);
    EDTipo = campoSomenteLeitura(this);
    EDTipo->setObjectName(QStringLiteral("EDTipo"));
    EDTipo->setGeometry(146, 26, 130, 24);
    (new QLabel(QStringLiteral("Alterar para"), this))->setGeometry(284, 8, 132, 16);
    CBTipoCampo = new QComboBox(this);
    CBTipoCampo->setObjectName(QStringLiteral("CBTipoCampo"));
    CBTipoCampo->setEditable(true);
    CBTipoCampo->setInsertPolicy(QComboBox::NoInsert);
    CBTipoCampo->setFont(QFont(QStringLiteral("Courier New")));
    CBTipoCampo->addItems(TiposDeCampo());
    CBTipoCampo->setCurrentIndex(-1);
    CBTipoCampo->setGeometry(284, 26, 132, 24);
    Maiusculas(CBTipoCampo);

    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(252, 72, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(336, 72, 80, 28);
    SBCriar->setAutoDefault(false);
    SBCancelar->setAutoDefault(false);
    connect(SBCriar, &QPushButton::clicked, this, &TFAlteraCampo::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFAlteraCampo::SBCancelarClick);

    SaveDialog.titulo = QStringLiteral("Salvar script de alteração de campo");
    SaveDialog.filtro = QStringLiteral("Arquivo textp|*.txt");
}

void TFAlteraCampo::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

QStringList TFAlteraCampo::TiposNovos(const QString& atual) {
    const QString t = atual.trimmed();
    const QString varchar = QStringLiteral("VARCHAR()");
    if (t == QLatin1String("INTEGER") || t.contains(QLatin1String("VARCHAR")) ||
        t.contains(QLatin1String("TIMESTAMP")) || t.contains(QLatin1String("DATE")) ||
        t.contains(QLatin1String("TIME")))
        return {varchar};
    if (t.contains(QLatin1String("CHAR"))) return {varchar, QStringLiteral("CHAR()")};
    return {};
}

void TFAlteraCampo::FormShow() {
    setWindowTitle(Tabela);
    EdCampo->setText(Campo);
    TFPrincipal* w = FPrincipal();
    TObjetos obj(&w->IBBanco, &w->IBTransacao);
    EDTipo->setText(obj.TipoCampo(Campo, Tabela));
    const QStringList novos = TiposNovos(EDTipo->text());
    // Types with no list of their own keep what the last showing left.
    if (novos.isEmpty()) return;
    CBTipoCampo->clear();
    CBTipoCampo->addItems(novos);
    CBTipoCampo->setCurrentIndex(-1);
    CBTipoCampo->clearEditText();
}

bool TFAlteraCampo::tipoAceito(const QString& tipo, QString& motivo) {
    if (tipo.isEmpty()) {
        motivo = QStringLiteral("O novo tipo do campo está vazio.");
        return false;
    }
    if (!TipoSeguro(tipo)) {
        motivo = QStringLiteral("O novo tipo do campo não é válido: ") + tipo;
        return false;
    }
    // Only prepared, never run: the server's parser says whether it is a type.
    TFPrincipal* w = FPrincipal();
    try {
        if (!w->IBTransacao.inTransaction()) w->IBTransacao.start();
        ib::Query prova(&w->IBBanco, &w->IBTransacao);
        prova.setParamCheck(false);
        prova.setSql(QStringLiteral("SELECT CAST(NULL AS ") + tipo +
                     QStringLiteral(") FROM RDB$DATABASE"));
        prova.prepare();
        return true;
    } catch (const ib::Error& e) {
        motivo = QStringLiteral("O novo tipo do campo não é válido: ") + tipo +
                 QStringLiteral("\r") + e.message();
        return false;
    }
}

void TFAlteraCampo::SBCriarClick() {
    const QString t = ib::quoteIdentifier(windowTitle().trimmed());
    const QString campo = Campo.trimmed();
    const QString f = ib::quoteIdentifier(campo);
    const QString copia = ib::quoteIdentifier(campo + QStringLiteral("_ALT"));
    const QString antigo = EDTipo->text().trimmed();
    const QString novo = CBTipoCampo->currentText().trimmed();
    Script.clear();

    // A type the server would refuse must not get as far as dropping the column.
    QString motivo;
    if (!tipoAceito(novo, motivo)) {
        platform::dialogos().erro(motivo);
        return;
    }

    const QString passos[6] = {
        QStringLiteral("%ALTER TABLE ") + t + QStringLiteral(" ADD ") + copia + QLatin1Char(' ') +
            antigo,
        QStringLiteral("%UPDATE ") + t + QStringLiteral(" SET ") + copia + QStringLiteral(" = ") +
            f,
        QStringLiteral("%ALTER TABLE ") + t + QStringLiteral(" DROP ") + f,
        QStringLiteral("%ALTER TABLE ") + t + QStringLiteral(" ADD ") + f + QLatin1Char(' ') + novo,
        QStringLiteral("%UPDATE ") + t + QStringLiteral(" SET ") + f + QStringLiteral(" = ") +
            copia,
        QStringLiteral("%ALTER TABLE ") + t + QStringLiteral(" DROP ") + copia,
    };
    // Where the values are when the change stops before the given step ends.
    const QString ondeEstao[6] = {f, f, f, copia, copia, f};

    for (int i = 0; i < 6; ++i) {
        Script += passos[i] + QLatin1Char('\r') + kHifens;
        // Each step is committed before the next: the server does not see a new
        // column in the transaction that added it.
        if (EnviarSQL(passos[i]) && EnviarSQL(QStringLiteral("%COMMIT"))) continue;
        TFPrincipal* w = FPrincipal();
        w->LBMensagens->addItem(QStringLiteral("Alteração do campo interrompida no passo %1: %2")
                                    .arg(i + 1)
                                    .arg(passos[i].mid(1)));
        w->LBMensagens->addItem(QStringLiteral("Os valores do campo estão em ") + ondeEstao[i] +
                                QLatin1Char('.'));
        break;
    }
    EnviarSQL(QStringLiteral("AT_OBJ"));
    salvarScript();
}

QString TFAlteraCampo::ArquivoDoScript(const QString& escolhido) {
    return escolhido.contains(QLatin1Char('.')) ? escolhido : escolhido + QStringLiteral(".txt");
}

void TFAlteraCampo::salvarScript() {
    const QString escolhido = platform::dialogos().escolherArquivoParaSalvar(SaveDialog);
    if (escolhido.isEmpty()) return;
    const QString caminho = ArquivoDoScript(escolhido);
    QString erro;
    if (!platform::gravarArquivo(caminho, (Script + QStringLiteral("\r\n")).toUtf8(),
                                 platform::AcessoArquivo::Padrao, &erro)) {
        platform::dialogos().erro(erro);
        return;
    }
    platform::abrirArquivo(caminho);
}

void TFAlteraCampo::SBCancelarClick() {
    reject();
}
