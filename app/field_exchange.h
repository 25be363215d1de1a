#pragma once
// Moves a dialog's fields to and from its controls. A dialog lists its fields
// once, in order, in its exchangeFields(); the same list shows the fields and
// takes them back:
//
//   void exchangeFields(FieldExchange& fx) override {
//       fx.text(1001, sourcePath_);
//       fx.integer(1003, sizeLimitMb_);
//       fx.radioGroup({1018, 1019}, mode_);
//       fx.number(1008, rangeStartSeconds_);
//   }
//
// Taking checks each field as it goes. The first field whose text is not a
// valid value shows its message ("Please enter an integer.", "Please enter a
// number.", "Please enter an integer between %1 and %2."), gets the focus, and
// ends the taking: it and the fields after it keep the values they had. An
// integer outside its bounds has been taken when its message is shown.
//
// The whole text must be the value, blanks around it allowed ("  12 " is 12).
// An integer field takes an optional sign and decimal digits; it fails on
// anything else ("12abc", "2.5", "2,5", "12 MB") and on an integer that does
// not fit in 32 bits. A number field takes what the C library reads as a
// number ("-0.25", ".5", "1e3") and fails on anything after it ("1.5s", "7,5")
// and on a number that is not finite ("inf", "nan", "1e999").

#include <QString>

#include <cstdint>
#include <initializer_list>

class QWidget;

namespace kwx::app {

class KwxDialog;

class FieldExchange {
public:
    enum class Direction { TakeFromControls, ShowInControls };

    FieldExchange(KwxDialog& dialog, Direction direction);

    bool taking() const { return direction_ == Direction::TakeFromControls; }
    // True once a field failed its check; the calls after it do nothing.
    bool failed() const { return failed_; }

    // Edit fields and static texts.
    void text(int controlId, QString& field);
    void integer(int controlId, int32_t& field);
    void integer(int controlId, int32_t& field, int32_t minimum, int32_t maximum);
    void number(int controlId, double& field);
    // Check boxes: 0 unchecked, 1 checked, 2 partly checked.
    void check(int controlId, int32_t& field);
    // A group of radio buttons, first to last: the index of the checked one, -1 for none.
    void radioGroup(std::initializer_list<int> controlIds, int32_t& field);

    // The texts of the checks.
    static QString notAnInteger();
    static QString notANumber();
    static QString integerOutOfRange(int32_t minimum, int32_t maximum);

private:
    QWidget* find(int controlId) const;
    QString controlText(int controlId) const;
    void setControlText(int controlId, const QString& text);
    void fail(int controlId, const QString& message);

    KwxDialog& dialog_;
    Direction direction_;
    bool failed_ = false;
};

}  // namespace kwx::app
