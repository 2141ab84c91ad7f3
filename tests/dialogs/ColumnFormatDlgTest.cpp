// Tests of the Column Format dialog, driven by keys and clicks on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DialogTestSupport.h"
#include "dialogs/ColumnFormatDlg.h"

namespace rowdeck::test {
namespace {

// The descriptor the Open Table dialog makes for a newly added field.
ColumnDescriptor NewColumn() {
    // The lone "%" is an unfinished format. A test that starts from this descriptor cannot move
    // the focus off the format field until it puts in a format that passes.
    return {"Name", "%", "Name", LVCFMT_LEFT, 128};
}

// Holds one dialog at a time along with pointers to the four fields the tests edit. The dialog
// owns those widgets, so the pointers are valid only until the next Open.
class ColumnFormatDlgTest : public ::testing::Test {
  protected:
    // May be called again within a test: the assignment destroys the dialog before, and the
    // pointers are then fetched anew from the new one. Anything a test fetched by itself with
    // Child must be fetched again as well.
    void Open(const ColumnDescriptor& column) {
        m_pDialog = std::make_unique<CColumnFormatDlg>(column);
        ShowAndActivate(m_pDialog.get());
        m_pFormat = Child<QLineEdit>(m_pDialog.get(), "fieldFormatEdit");
        m_pHeading = Child<QLineEdit>(m_pDialog.get(), "headingEdit");
        m_pAlignment = Child<QComboBox>(m_pDialog.get(), "alignmentCombo");
        m_pWidth = Child<QLineEdit>(m_pDialog.get(), "widthEdit");
    }
    // Asks the dialog for its own focus child rather than the application for its focus widget.
    QWidget* Focus() const { return m_pDialog->focusWidget(); }
    // Replaces the text of the field with the focus as the user would.
    void Retype(const QString& text) {
        auto* pEdit = qobject_cast<QLineEdit*>(Focus());
        // A failed ASSERT in a helper ends only the helper; the calling test goes on.
        ASSERT_NE(pEdit, nullptr);
        pEdit->selectAll();
        // Deleting first lets Retype("") leave the field empty, where typing no characters over a
        // selection would change nothing.
        PressKey(m_pDialog.get(), Qt::Key_Delete);
        TypeText(m_pDialog.get(), text);
    }
    // Gives pField the focus; the format is made to pass first so that
    // leaving it is allowed, then set back (by the program) to strFormat.
    void FocusWithFormat(QWidget* pField, const QString& strFormat) {
        m_pFormat->setText("%s");
        pField->setFocus();
        ASSERT_EQ(Focus(), pField);
        m_pFormat->setText(strFormat);
    }
    // Returns the column even if the expectations fail, since EXPECT does not stop the helper.
    ColumnDescriptor AcceptWithEnter() {
        PressKey(m_pDialog.get(), Qt::Key_Return);
        EXPECT_EQ(m_pDialog->result(), QDialog::Accepted);
        EXPECT_FALSE(m_pDialog->isVisible());
        return m_pDialog->GetColumn();
    }

    std::unique_ptr<CColumnFormatDlg> m_pDialog;
    QLineEdit* m_pFormat = nullptr;
    QLineEdit* m_pHeading = nullptr;
    QComboBox* m_pAlignment = nullptr;
    QLineEdit* m_pWidth = nullptr;
};

TEST_F(ColumnFormatDlgTest, OpensOnTheDescriptorWithTheFocusOnTheFormat) {
    Open(NewColumn());
    EXPECT_EQ(m_pDialog->windowTitle(), "Column Format");
    auto* pName = Child<QLineEdit>(m_pDialog.get(), "fieldNameEdit");
    EXPECT_EQ(pName->text(), "Name");
    EXPECT_TRUE(pName->isReadOnly());
    EXPECT_EQ(m_pFormat->text(), "%");
    EXPECT_EQ(m_pHeading->text(), "Name");
    EXPECT_EQ(m_pWidth->text(), "128");
    // The mask removes the vertical bits, so only the horizontal alignment is compared.
    EXPECT_EQ(m_pWidth->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    ASSERT_EQ(m_pAlignment->count(), 3);
    const char* entries[] = {"LVCFMT_LEFT", "LVCFMT_RIGHT", "LVCFMT_CENTER"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pAlignment->itemText(i), entries[i]);
        // LVCFMT_LEFT, LVCFMT_RIGHT and LVCFMT_CENTER are 0, 1 and 2, so each entry's data equals
        // its index and the order of the entries matters.
        EXPECT_EQ(m_pAlignment->itemData(i).toInt(), i);
    }
    EXPECT_FALSE(m_pAlignment->isEditable());
    EXPECT_EQ(m_pAlignment->currentIndex(), 0);
    EXPECT_EQ(Focus(), m_pFormat);
}

// The check made on leaving the format field does not hold up Return, so the "%" comes back as it
// was.
TEST_F(ColumnFormatDlgTest, EnterAtOnceHandsBackTheUnfinishedFormat) {
    Open(NewColumn());
    EXPECT_EQ(AcceptWithEnter(), NewColumn());
}

// An alignment that matches none of the three entries, such as 7, leaves the box without a
// selection (index -1) instead of falling back to the left.
TEST_F(ColumnFormatDlgTest, ShowsTheAlignmentOfTheDescriptor) {
    struct Case {
        int nAlignment;
        int nIndex;
    } cases[] = {{LVCFMT_LEFT, 0}, {LVCFMT_RIGHT, 1}, {LVCFMT_CENTER, 2}, {7, -1}};
    for (const Case& c : cases) {
        ColumnDescriptor column = NewColumn();
        column.nAlignment = c.nAlignment;
        CColumnFormatDlg dialog(column);
        EXPECT_EQ(Child<QComboBox>(&dialog, "alignmentCombo")->currentIndex(), c.nIndex)
            << c.nAlignment;
    }
}

// To pass, a format needs one complete conversion, and blanks around it are allowed. "%" and "%5"
// lack the conversion letter, "%s and %s" has two conversions, and the width in "%5000s" is
// refused.
TEST_F(ColumnFormatDlgTest, LeavingABadFormatKeepsTheFocusUntilItPasses) {
    struct Case {
        QString strFormat;
        bool bMayLeave;
    } cases[] = {{"%", false}, {"%5", false}, {"%s and %s", false}, {"%5000s", false},
                 {"%s", true}, {" %s", true}, {"%.2f  ", true}};
    for (const Case& c : cases) {
        Open(NewColumn());
        Retype(c.strFormat);
        PressKey(m_pDialog.get(), Qt::Key_Tab);
        EXPECT_EQ(Focus(), c.bMayLeave ? static_cast<QWidget*>(m_pHeading) : m_pFormat)
            << c.strFormat.toStdString();
        // A refused format stays in the field as typed, so the user can correct it.
        EXPECT_EQ(m_pFormat->text(), c.strFormat);
    }
}

TEST_F(ColumnFormatDlgTest, LeavingAnEmptyWidthKeepsTheFocus) {
    Open(NewColumn());
    // The format has to pass here, so that the width is the one field that can hold the focus.
    FocusWithFormat(m_pWidth, "%s");
    Retype("");
    PressKey(m_pDialog.get(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), m_pWidth);
    // Typed without a new setFocus: the digits reach the width field because the refused Tab left
    // the focus there.
    TypeText(m_pDialog.get(), "64");
    PressKey(m_pDialog.get(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), Child<QPushButton>(m_pDialog.get(), "okButton"));
}

TEST_F(ColumnFormatDlgTest, TwoFailingChecksNeverPingPong) {
    // An unfinished format and an empty width at once, left each way round:
    // the field left keeps the focus and the other one is not checked.
    for (bool bFromWidth : {true, false}) {
        Open(NewColumn());
        m_pWidth->setText("");
        QLineEdit* pLeft = bFromWidth ? m_pWidth : m_pFormat;
        QLineEdit* pTarget = bFromWidth ? m_pFormat : m_pWidth;
        FocusWithFormat(pLeft, "%");
        int nChanges = 0;
        // Connected only after the starting focus is in place, so the count covers the click
        // alone.
        QMetaObject::Connection counter = QObject::connect(
            qApp, &QApplication::focusChanged, [&nChanges](QWidget*, QWidget*) { ++nChanges; });
        QTest::mouseClick(pTarget, Qt::LeftButton);
        // Lets focus changes that are still queued happen before they are counted.
        QApplication::processEvents();
        // The lambda holds a reference to nChanges, which ends with this pass of the loop, and the
        // next Open moves the focus again.
        QObject::disconnect(counter);
        const char* pszWay = bFromWidth ? "from width" : "from format";
        EXPECT_EQ(Focus(), pLeft) << pszWay;
        EXPECT_EQ(nChanges, 2) << pszWay;  // there and straight back
        EXPECT_EQ(m_pFormat->text(), "%") << pszWay;
        EXPECT_EQ(m_pWidth->text(), "") << pszWay;
    }
}

// Starts with a format and a width that both pass, since a failing check would stop the walk. The
// name is noted before each Tab, so seven passes list seven controls, the read-only name field
// among them.
TEST_F(ColumnFormatDlgTest, TabVisitsTheControlsInOrder) {
    Open({"Name", "%s", "Name", LVCFMT_LEFT, 128});
    Child<QLineEdit>(m_pDialog.get(), "fieldNameEdit")->setFocus();
    std::vector<std::string> visited;
    for (int i = 0; i < 7; ++i) {
        visited.push_back(Focus()->objectName().toStdString());
        PressKey(m_pDialog.get(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"fieldNameEdit", "fieldFormatEdit", "headingEdit",
                                                 "alignmentCombo", "widthEdit", "okButton",
                                                 "cancelButton"}));
}

// The emptied width comes back as 0 and not as the 128 the dialog opened with. The format is
// unfinished at the same time, and that does not prevent OK either.
TEST_F(ColumnFormatDlgTest, EmptyWidthAtOkGivesZero) {
    Open(NewColumn());
    FocusWithFormat(m_pWidth, "%");
    Retype("");
    EXPECT_EQ(AcceptWithEnter().nWidth, 0);
}

// Goes through the fields by Tab alone, so each Retype relies on the Tab before it having moved
// the focus. The blanks at the end of "%-10s  " must come back too.
TEST_F(ColumnFormatDlgTest, OkHandsBackWhatWasTypedWithTheNameUnchanged) {
    Open(NewColumn());
    Retype("%-10s  ");
    PressKey(m_pDialog.get(), Qt::Key_Tab);
    Retype("Employee");
    PressKey(m_pDialog.get(), Qt::Key_Tab);
    ASSERT_EQ(Focus(), m_pAlignment);
    // Two steps down from LVCFMT_LEFT at index 0 reach LVCFMT_CENTER at index 2.
    PressKey(m_pDialog.get(), Qt::Key_Down);
    PressKey(m_pDialog.get(), Qt::Key_Down);
    PressKey(m_pDialog.get(), Qt::Key_Tab);
    Retype("2x5a0");  // digits only: the letters are refused
    EXPECT_EQ(m_pWidth->text(), "250");
    EXPECT_EQ(AcceptWithEnter(),
              (ColumnDescriptor{"Name", "%-10s  ", "Employee", LVCFMT_CENTER, 250}));
}

TEST_F(ColumnFormatDlgTest, ReopeningShowsTheAlignmentChosenBefore) {
    Open(NewColumn());
    FocusWithFormat(m_pAlignment, "%s");
    PressKey(m_pDialog.get(), Qt::Key_Down);
    // A copy, so it outlives the dialog that the second Open destroys.
    ColumnDescriptor edited = AcceptWithEnter();
    ASSERT_EQ(edited.nAlignment, LVCFMT_RIGHT);
    Open(edited);
    EXPECT_EQ(m_pAlignment->currentText(), "LVCFMT_RIGHT");
}

TEST_F(ColumnFormatDlgTest, EscapeCancelAndTheCloseBoxHandNothingBack) {
    for (int nWay = 0; nWay < 3; ++nWay) {
        Open(NewColumn());
        // A complete format, so the check on leaving the field has no part in any of the three
        // ways out. It differs from the original "%", so an edit that slipped through would show
        // in GetColumn.
        Retype("%d");
        if (nWay == 0) {
            PressKey(m_pDialog.get(), Qt::Key_Escape);
        } else if (nWay == 1) {
            QTest::mouseClick(Child<QPushButton>(m_pDialog.get(), "cancelButton"), Qt::LeftButton);
        } else {
            m_pDialog->close();
        }
        EXPECT_EQ(m_pDialog->result(), QDialog::Rejected) << nWay;
        EXPECT_EQ(m_pDialog->GetColumn(), NewColumn()) << nWay;
    }
}

}  // namespace
}  // namespace rowdeck::test
