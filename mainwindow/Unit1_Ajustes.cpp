// The settings written when the main window closes: the layout, the tool
// windows' own settings and the last folder.
#include "mainwindow/Unit1.h"

#include "platform/dialogs.h"
#include "services/StorageTrouble.h"
#include "ui_Unit1.h"

#include <functional>
#include <vector>

namespace {

struct PendingSetting {
    QString name; // for the debug memo
    std::function<DbResult()> write;
};

} // namespace

void TForm1::writeSettingsAtClose(bool preguntar)
{
    // The values as the window shows them now; a later try writes the same.
    std::vector<PendingSetting> pending;
    const auto setting = [this, &pending](const QString& column, const QString& value) {
        pending.push_back({column, [this, column, value] { return settings().setText(column, value); }});
    };
    setting(QStringLiteral("display_size"), QString::number(ui->TrackBar1->value()));
    setting(QStringLiteral("ventana_info"), QLatin1String(ui->Ventanadeinformacin1->isChecked() ? "1" : "0"));
    setting(QStringLiteral("ventana_archivos"), QLatin1String(ui->Ventanadearchivos1->isChecked() ? "1" : "0"));
    // The tool windows' own settings (the import window's program).
    for (const ToolSettings& kept : toolSettings_)
        if (kept.save)
            pending.push_back({QStringLiteral("herramienta"), kept.save});
    setting(QStringLiteral("histograma"), QString::number(ui->PageControl2->currentIndex()));
    setting(QStringLiteral("ultimo_directorio"), Directory());

    for (;;) {
        // Each setting is tried; what failed is told once (a read-only or
        // damaged settings file fails them all alike).
        QStringList failures;
        std::vector<PendingSetting> notSaved;
        DbResult held; // a write that met a lock another program holds
        for (const PendingSetting& each : pending) {
            // Behind that lock every write would only wait as long again.
            if (held.cause == DbCause::InUse) {
                failures.append(each.name + QStringLiteral(": ") + held.message + QStringLiteral(" (no intentado)"));
                notSaved.push_back(each);
                continue;
            }
            const DbResult written = each.write();
            if (written)
                continue;
            failures.append(each.name + QStringLiteral(": ") + written.message);
            notSaved.push_back(each);
            if (written.cause == DbCause::InUse)
                held = written;
        }
        for (const QString& failure : std::as_const(failures))
            Log(QStringLiteral("Ajuste no guardado: ") + failure);
        // Ended by the system, nobody is there to read a message.
        if (notSaved.empty() || !preguntar)
            return;
        if (held.cause != DbCause::InUse) {
            const QString reason = failures.first().section(QStringLiteral(": "), 1);
            MensajeSistema(QStringLiteral("Atención"), QStringLiteral("Se ha producido un error al acceder a la BDD")
                                                         + QStringLiteral("\n\n") + configPath() + QStringLiteral("\n")
                                                         + reason);
            return;
        }
        // Another program has the file for now: nothing is wrong with it, and
        // once that program lets go the settings can still be written.
        const QString question = Texto(1, QStringLiteral("MsgBoxAjustesEnUso"))
                                     .arg(configPath(), storage_trouble::holdersOf(configPath()), Directory());
        if (plat::dialogs().messageBox(this, QStringLiteral("Atención"), question, plat::MessageIcon::Warning,
                                       QMessageBox::Retry | QMessageBox::Discard)
            != QMessageBox::Retry) {
            Log(QStringLiteral("Ajustes descartados al cerrar"));
            return;
        }
        pending = std::move(notSaved);
    }
}
