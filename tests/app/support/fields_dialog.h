/*
 * Builds its controls in the constructor under object names that carry their numbers, and pairs
 * those numbers with public members in exchangeFields(). A test can therefore set or read a value
 * on either side, the control or the member, without a form file.
 */
#pragma once
// A small dialog built in code with one control of each kind the framework
// exchanges, for the framework's own tests.

#include "app/field_exchange.h"
#include "app/kwx_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kwx::app::test {

class FieldsDialog : public KwxDialog {
public:
    explicit FieldsDialog(DialogContext& context) : KwxDialog(context) {
        auto* layout = new QVBoxLayout(this);
        for (const char* name : {"edit1001", "edit1003", "edit1010", "edit1008"}) {
            add<QLineEdit>(layout, name);
        }
        add<QCheckBox>(layout, "check1020")->setTristate(true);
        // Both radio buttons have the dialog as parent, so Qt makes them exclude each other.
        add<QRadioButton>(layout, "radio1018");
        add<QRadioButton>(layout, "radio1019");
        add<QLabel>(layout, "label1014");
        add<QProgressBar>(layout, "progress1007");
        add<QPushButton>(layout, "button1006");
        add<QPushButton>(layout, "button2");
        add<QLabel>(layout, "captionLabel");  // no id
        // Comes last because the controls must exist by now. The members already hold their
        // initial values, and a virtual call from here reaches this class's exchangeFields(),
        // which it would not from the base's constructor.
        showFields();
    }

    void exchangeFields(FieldExchange& fx) override {
        fx.text(1001, text);
        fx.integer(1003, integer);
        fx.integer(1010, channel, 1, 128);
        fx.number(1008, number);
        fx.check(1020, check);
        fx.radioGroup({1018, 1019}, radio);
    }

    using KwxDialog::runWorker;
    using KwxDialog::showFields;
    using KwxDialog::takeFields;

    QLineEdit* edit(int id) const { return control<QLineEdit>(id); }

    QString text = QStringLiteral("old");
    int32_t integer = 11;
    int32_t channel = 5;
    double number = 2.5;
    int32_t check = 0;
    int32_t radio = 1;

private:
    template <class W>
    W* add(QVBoxLayout* layout, const char* name) {
        // The dialog is the parent and deletes the widget.
        auto* widget = new W(this);
        widget->setObjectName(QString::fromLatin1(name));
        layout->addWidget(widget);
        return widget;
    }
};

}  // namespace kwx::app::test
