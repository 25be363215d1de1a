// Field exchange: how control texts become field values, and how taking stops
// at the first field that fails its check.

#include "app/field_exchange.h"

#include "app_test_doubles.h"
#include "fields_dialog.h"

#include <QtTest>

#include <cmath>

using kwx::app::FieldExchange;
using kwx::app::test::FieldsDialog;
using kwx::app::test::TestDialogContext;

// The tests type into a FieldsDialog's controls, call takeFields() and look at its members and the
// recorded messages. They lean on the dialog's starting values: integer 11, channel 5, number 2.5,
// check 0 and radio 1. A field still holding its starting value is taken as proof that it was not
// written.
class FieldExchangeTest : public QObject {
    Q_OBJECT

private slots:
    void integerFields_data();
    void integerFields();
    void numberFields_data();
    void numberFields();
    void takingStopsAtTheFirstBadField();
    void integerOutOfBoundsIsTakenThenReported_data();
    void integerOutOfBoundsIsTakenThenReported();
    void numbersShowAsTheyAreTaken_data();
    void numbersShowAsTheyAreTaken();
    void checkBoxesAndRadioGroups();
};

// The whole text has to be one decimal integer in the range of int, with blanks allowed around it
// but not after the sign. The value column of the invalid rows is a filler that is never compared.
void FieldExchangeTest::integerFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("blanks and plus") << "  +7" << true << 7;
    QTest::newRow("blanks after") << "12 \t" << true << 12;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // The literal needs the LL suffix, since 2147483648 does not fit in an int before the minus is
    // applied; the cast then matches the column's type.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks") << "   " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    QTest::newRow("blank after the sign") << "- 1" << false << 0;
    QTest::newRow("letters after the digits") << "12abc" << false << 0;
    QTest::newRow("a unit after a blank") << "12 MB" << false << 0;
    QTest::newRow("a fraction") << "2.5" << false << 0;
    QTest::newRow("a decimal comma") << "2,5" << false << 0;
    QTest::newRow("exponent") << "1e3" << false << 0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0;
    QTest::newRow("two numbers") << "1 2" << false << 0;
    // This row and the next lie one step outside the int range and must be refused, not wrapped
    // round or cut to the limit.
    QTest::newRow("one past the largest") << "2147483648" << false << 0;
    QTest::newRow("one below the smallest") << "-2147483649" << false << 0;
    QTest::newRow("far too many digits") << "99999999999999999999999" << false << 0;
}

void FieldExchangeTest::integerFields() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    dialog.edit(1003)->setText(text);

    QCOMPARE(dialog.takeFields(), valid);
    if (valid) {
        // QTEST needs the same type as the column, which was added as int, hence the cast.
        QTEST(int(dialog.integer), "value");
        QCOMPARE(t.messages.messages, QStringList{});
    } else {
        // Refused text leaves the member as it was, here at its starting value of 11, rather than
        // setting it to 0.
        QCOMPARE(dialog.integer, 11);
        QCOMPARE(t.messages.messages, QStringList{"Please enter an integer."});
    }
}

void FieldExchangeTest::numberFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << "1.5" << true << 1.5;
    QTest::newRow("blanks and sign") << "  -0.25" << true << -0.25;
    QTest::newRow("blanks after") << "3 " << true << 3.0;
    QTest::newRow("no leading digit") << ".5" << true << 0.5;
    QTest::newRow("point last") << "5." << true << 5.0;
    // Exponents and hexadecimal are accepted here, although integerFields_data() has the same
    // texts, "1e3" and "0x10", refused in an integer field.
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("hexadecimal") << "0x10" << true << 16.0;
    QTest::newRow("text after the number") << "12 s" << false << 0.0;
    QTest::newRow("letters after the digits") << "12abc" << false << 0.0;
    QTest::newRow("a decimal comma") << "7,5" << false << 0.0;
    QTest::newRow("exponent without digits") << "2e" << false << 0.0;
    QTest::newRow("two numbers") << "1 2" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("point alone") << "." << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << 0.0;
    QTest::newRow("exponent alone") << "e5" << false << 0.0;
    // A taken number must be finite. The C library's strtod would read "inf" and "nan", but the
    // field has to refuse them, as well as 1e999, which is beyond the largest double of about
    // 1.8e308.
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("beyond the double range") << "1e999" << false << 0.0;
}

void FieldExchangeTest::numberFields() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    dialog.edit(1008)->setText(text);

    QCOMPARE(dialog.takeFields(), valid);
    if (valid) {
        QTEST(dialog.number, "value");
        QCOMPARE(t.messages.messages, QStringList{});
    } else {
        QCOMPARE(dialog.number, 2.5);
        QCOMPARE(t.messages.messages, QStringList{"Please enter a number."});
    }
}

void FieldExchangeTest::takingStopsAtTheFirstBadField() {
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    dialog.show();
    // Each control gets content that differs from the member's starting value, so a field taken by
    // mistake shows. Two of them are bad: 1003, which must stop the first taking, and 1008, which
    // must stop the second.
    dialog.edit(1001)->setText(QStringLiteral("new"));
    dialog.edit(1003)->setText(QStringLiteral("many"));
    dialog.edit(1010)->setText(QStringLiteral("7"));
    dialog.edit(1008)->setText(QStringLiteral("also bad"));
    dialog.control<QCheckBox>(1020)->setChecked(true);
    dialog.control<QRadioButton>(1018)->setChecked(true);

    QVERIFY(!dialog.takeFields());
    // One message, for the first bad field; it and the fields after it keep their values.
    QCOMPARE(t.messages.messages, QStringList{"Please enter an integer."});
    QCOMPARE(dialog.text, QStringLiteral("new"));
    QCOMPARE(dialog.integer, 11);
    QCOMPARE(dialog.channel, 5);
    QCOMPARE(dialog.number, 2.5);
    QCOMPARE(dialog.check, 0);
    QCOMPARE(dialog.radio, 1);
    // The bad field is ready to be typed over.
    QCOMPARE(dialog.focusWidget(), dialog.edit(1003));
    QCOMPARE(dialog.edit(1003)->selectedText(), QStringLiteral("many"));

    // Fixed, the next taking goes through to the next bad field.
    dialog.edit(1003)->setText(QStringLiteral("12"));
    // Taking starts again from the first field: 12 and channel 7 are stored now, and "also bad" in
    // 1008 stops it.
    QVERIFY(!dialog.takeFields());
    QCOMPARE(dialog.integer, 12);
    QCOMPARE(dialog.channel, 7);
    QCOMPARE(t.messages.messages.last(), QStringLiteral("Please enter a number."));
}

// The bounds 1 and 128 are themselves allowed. In all four rows the "taken" value equals the typed
// one: an integer out of bounds is stored before it is reported, unlike text that is no integer,
// which leaves the member alone.
void FieldExchangeTest::integerOutOfBoundsIsTakenThenReported_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("inBounds");
    QTest::newRow("below") << "0" << 0 << false;
    QTest::newRow("lowest") << "1" << 1 << true;
    QTest::newRow("highest") << "128" << 128 << true;
    QTest::newRow("above") << "129" << 129 << false;
}

void FieldExchangeTest::integerOutOfBoundsIsTakenThenReported() {
    QFETCH(QString, text);
    QFETCH(bool, inBounds);
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    dialog.edit(1010)->setText(text);
    // The number field is taken after the channel, so it shows whether taking went on: 9.0 if it
    // did, the starting 2.5 if it stopped.
    dialog.edit(1008)->setText(QStringLiteral("9"));

    QCOMPARE(dialog.takeFields(), inBounds);
    QTEST(int(dialog.channel), "taken");
    if (inBounds) {
        QCOMPARE(t.messages.messages, QStringList{});
        QCOMPARE(dialog.number, 9.0);
    } else {
        QCOMPARE(t.messages.messages, QStringList{"Please enter an integer between 1 and 128."});
        QCOMPARE(dialog.number, 2.5);  // taking stopped
    }
}

// Numbers show in the shortest form within fifteen significant digits: 0.1 stays "0.1", and
// 123456.789012345, with six digits before the point and nine after, loses none. Small values use
// an exponent of at least two digits, as C's %g does.
void FieldExchangeTest::numbersShowAsTheyAreTaken_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("negative") << -1.0 << "-1";
    QTest::newRow("fifteen digits") << 123456.789012345 << "123456.789012345";
    QTest::newRow("small") << 1e-7 << "1e-07";
}

void FieldExchangeTest::numbersShowAsTheyAreTaken() {
    QFETCH(double, value);
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    dialog.number = value;
    dialog.showFields();
    QTEST(dialog.edit(1008)->text(), "shown");
    // Overwritten with a value no row uses, so that the comparison below can succeed only if
    // takeFields() read the shown text back.
    dialog.number = 42;
    QVERIFY(dialog.takeFields());
    QCOMPARE(dialog.number, value);
}

void FieldExchangeTest::checkBoxesAndRadioGroups() {
    TestDialogContext t;
    FieldsDialog dialog(t.context);
    QVERIFY(dialog.control<QRadioButton>(1019)->isChecked());  // radio = 1 shown at start

    dialog.control<QCheckBox>(1020)->setCheckState(Qt::PartiallyChecked);
    QVERIFY(dialog.takeFields());
    // The member's numbering is not that of Qt::CheckState: here 1 is checked and 2 partially
    // checked, while Qt has them the other way round. Casting one to the other would swap the two
    // states.
    QCOMPARE(dialog.check, 2);

    // The member is the index of the checked button, 0 for 1018 and 1 for 1019, and -1 stands for
    // none. Qt does not let the checked button of an exclusive group be unchecked, so clearing the
    // group needs exclusivity switched off for a moment.
    dialog.radio = -1;
    dialog.showFields();
    QVERIFY(!dialog.control<QRadioButton>(1018)->isChecked());
    QVERIFY(!dialog.control<QRadioButton>(1019)->isChecked());
    // Set to another value first, so that the -1 below must come from taking a group in which
    // nothing is checked.
    dialog.radio = 0;
    QVERIFY(dialog.takeFields());
    QCOMPARE(dialog.radio, -1);

    // Goes from the cleared group back to a checked button, the case in which exclusivity could
    // have been left switched off.
    dialog.radio = 0;
    dialog.check = 1;
    dialog.showFields();
    QVERIFY(dialog.control<QRadioButton>(1018)->isChecked());
    QCOMPARE(dialog.control<QCheckBox>(1020)->checkState(), Qt::Checked);
    // Exclusivity is back: checking the other one unchecks the first.
    dialog.control<QRadioButton>(1019)->click();
    QVERIFY(!dialog.control<QRadioButton>(1018)->isChecked());
}

QTEST_MAIN(FieldExchangeTest)
#include "field_exchange_test.moc"
