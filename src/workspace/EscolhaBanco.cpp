#include "workspace/EscolhaBanco.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Aplicacao.h"
#include "workspace/Principal.h"

TFEscolhaBanco::TFEscolhaBanco(TFPrincipal& principal, QWidget* pai)
    : QDialog(pai), principal_(principal) {
    setObjectName(QStringLiteral("FEscolhaBanco"));
    setWindowTitle(QStringLiteral("Bancos"));
    resize(560, 420);
    auto* coluna = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Procurar"));
    EDProcurar = new QLineEdit();
    EDProcurar->setObjectName(QStringLiteral("EDProcurar"));
    EDProcurar->setClearButtonEnabled(true);
    rotulo->setBuddy(EDProcurar);
    LBBancos = new QListWidget();
    LBBancos->setObjectName(QStringLiteral("LBBancos"));
    LBBancos->setUniformItemSizes(true);
    auto* botoes = new QDialogButtonBox();
    BTConectar = botoes->addButton(QStringLiteral("Conectar"), QDialogButtonBox::AcceptRole);
    BTShutDown = botoes->addButton(QStringLiteral("ShutDown"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    BTConectar->setDefault(true);
    coluna->addWidget(rotulo);
    coluna->addWidget(EDProcurar);
    coluna->addWidget(LBBancos, 1);
    coluna->addWidget(botoes);

    for (QMenu* e : principal_.entradasBancos()) {
        entradas_.emplace_back(e);
        auto* item = new QListWidgetItem(e->title(), LBBancos);
        item->setData(Qt::UserRole, static_cast<int>(entradas_.size() - 1));
    }
    if (LBBancos->count() > 0) LBBancos->setCurrentRow(0);
    connect(EDProcurar, &QLineEdit::textChanged, this, [this] { filtrar(); });
    connect(LBBancos, &QListWidget::itemActivated, this, [this] { executar(true); });
    connect(BTConectar, &QPushButton::clicked, this, [this] { executar(true); });
    connect(BTShutDown, &QPushButton::clicked, this, [this] { executar(false); });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The arrows and page keys in the search field move in the list.
    EDProcurar->installEventFilter(this);
    EDProcurar->setFocus();
}

QMenu* TFEscolhaBanco::selecionada() const {
    const QListWidgetItem* item = LBBancos->currentItem();
    if (!item || item->isHidden()) return nullptr;
    const auto i = static_cast<size_t>(item->data(Qt::UserRole).toInt());
    return i < entradas_.size() ? entradas_[i].data() : nullptr;
}

void TFEscolhaBanco::filtrar() {
    const QString procurado = EDProcurar->text().trimmed();
    QListWidgetItem* primeiro = nullptr;
    for (int i = 0; i < LBBancos->count(); ++i) {
        QListWidgetItem* item = LBBancos->item(i);
        const bool mostra = item->text().contains(procurado, Qt::CaseInsensitive);
        item->setHidden(!mostra);
        if (mostra && !primeiro) primeiro = item;
    }
    QListWidgetItem* atual = LBBancos->currentItem();
    if (!atual || atual->isHidden()) LBBancos->setCurrentItem(primeiro);
}

bool TFEscolhaBanco::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == EDProcurar && evento->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(evento)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                QCoreApplication::sendEvent(LBBancos, evento);
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFEscolhaBanco::executar(bool conectar) {
    const QPointer<QMenu> entrada = selecionada();
    if (!entrada) return;
    accept();
    TFPrincipal& principal = principal_;
    platform::protegido([&] {
        if (conectar)
            principal.ConectarRegistrado(entrada);
        else
            principal.ShutDownClick(entrada);
    });
}
