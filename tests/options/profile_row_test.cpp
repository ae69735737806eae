// The profile row of the options window: choosing, creating, deleting and renaming
// profiles, with their questions and refusals.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "engine/dissection/protocol_registry.h"
#include "engine/profiles/profile_actions.h"
#include "engine/profiles/profile_list.h"
#include "options/new_opt_form.h"
#include "tests/options/options_fixture.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

class ProfileRow : public OptionsWindowTest {
 protected:
  QComboBox* Box() { return Find<QComboBox>(form_.get(), "OptListComboBox"); }
  // Setting the index alone does not emit activated, which Qt sends only on a user's choice, so
  // the signal is emitted by hand to run the window's profile-switch handler.
  void Choose(int index) {
    Box()->setCurrentIndex(index);
    emit Box()->activated(index);
  }
  // An edit on the "Color" page: the first protocol's mark flag.
  void Edit() { Find<QCheckBox>(form_.get(), "ProtocolCheckBox")->click(); }
  // Reads the engine's own record for the first registered protocol rather than the check box, so
  // a test can tell whether an edit reached the engine and whether a profile load replaced it.
  static DWORD FirstMark() { return ProtocolRecord(ProtocolRegistry().front())->Attributes.MarkSubProtocols; }
};

// Index 0 is the profile already in force, so the handler returns early: it asks nothing, keeps
// the unsaved edit and does not refresh the box.
TEST_F(ProfileRow, ChoosingTheCurrentProfileAgainDoesNothing) {
  // The new profile is expected at index 1, after "Default" at 0, which is the index the tests
  // then choose.
  ASSERT_EQ(CreateProfile("Second", ProfileSource::NewProfile, -1, {}), 1);
  OpenWindow();
  Edit();
  Choose(0);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(form_->Modified()) << "the edits are still there";
  EXPECT_EQ(profileBoxRefreshes_, 0);
}

TEST_F(ProfileRow, ChoosingAnotherProfileAsksToSaveEditsThenLoadsIt) {
  ASSERT_EQ(CreateProfile("Second", ProfileSource::NewProfile, -1, {}), 1);
  OpenWindow();
  ASSERT_EQ(Box()->count(), 2);
  DWORD markBefore = FirstMark();
  Edit();
  // With answer_ left at its default, the save question is accepted. The edit is saved to
  // "Default", profile 1 is loaded and the form no longer counts as modified.
  Choose(1);
  EXPECT_TRUE(Asked("Current profile was modified, do you want to save it?"));
  EXPECT_EQ(CurrentProfile(), 1u);
  EXPECT_FALSE(form_->Modified());
  EXPECT_GE(profileBoxRefreshes_, 1);

  // Loading "Default" again reads its saved file. The mark can differ from markBefore only if the
  // edit was written there before the first switch.
  Choose(0);
  EXPECT_NE(FirstMark(), markBefore) << "the edit was applied to \"Default\" and saved before the switch";
}

TEST_F(ProfileRow, ASwitchStopsWhenTheEditsCannotBeSaved) {
  ASSERT_EQ(CreateProfile("Second", ProfileSource::NewProfile, -1, {}), 1);
  OpenWindow();
  // Makes saving "Default" fail, so the accepted save question leads to an error instead of a
  // switch.
  BlockDefaultProfileFile();
  DWORD markBefore = FirstMark();
  Edit();
  Choose(1);
  EXPECT_TRUE(Asked("Current profile was modified, do you want to save it?"));
  EXPECT_TRUE(Shown("ERROR", "Operation failure!"));
  // After the failed save the switch is abandoned: the current profile stays 0 and the combo box
  // is set back to 0 rather than left on the chosen row.
  EXPECT_EQ(CurrentProfile(), 0u);
  EXPECT_EQ(Box()->currentIndex(), 0);
  EXPECT_TRUE(form_->Modified()) << "the edits are still there";
  // The edit had already reached the engine before the save was tried, and the failed save does
  // not undo it.
  EXPECT_NE(FirstMark(), markBefore) << "and in force";
}

// With only "Default" present it is the current profile. Both buttons are refused with an error,
// and neither asks a question first.
TEST_F(ProfileRow, DefaultCanBeNeitherDeletedNorRenamed) {
  OpenWindow();
  Press("DelOptBtn");
  Press("RenOptBtn");
  EXPECT_TRUE(Shown("ERROR", "Can't delete default capture profiles!"));
  EXPECT_TRUE(Shown("ERROR", "Can't rename default capture profiles!"));
  // No message of any kind may be a question, so neither refusal is preceded by a confirmation.
  for (const RecordedMessage& message : messages_) EXPECT_NE(message.kind, MessageKind::Question);
  EXPECT_EQ(ProfileList().size(), 1u);
}

TEST_F(ProfileRow, DeletingAskedForRemovesTheCurrentProfileAndSelectsDefault) {
  ASSERT_EQ(CreateProfile("Second", ProfileSource::NewProfile, -1, {}), 1);
  ASSERT_EQ(SelectProfile(1), PS_SUCCESS);
  OpenWindow();
  // The first press is answered with Cancel, the second with OK, so one test covers both answers
  // to the same question.
  answer_ = false;
  Press("DelOptBtn");
  EXPECT_EQ(ProfileList().size(), 2u) << "Cancel keeps it";
  answer_ = true;
  Press("DelOptBtn");
  EXPECT_TRUE(Asked("Do you really want to delete current profile?"));
  EXPECT_EQ(ProfileList().size(), 1u);
  EXPECT_EQ(Box()->count(), 1);
  // After the current profile is removed, the box is rebuilt with the single remaining entry and
  // "Default" is selected.
  EXPECT_EQ(Box()->currentText(), "Default");
  EXPECT_GE(profileBoxRefreshes_, 1);
}

TEST_F(ProfileRow, RenameChangesTheListAndTheBox) {
  ASSERT_EQ(CreateProfile("Second", ProfileSource::NewProfile, -1, {}), 1);
  ASSERT_EQ(SelectProfile(1), PS_SUCCESS);
  OpenWindow();
  // The handler runs when the rename dialog opens modally. It checks that OK stays disabled until
  // a name is typed, then confirms.
  OnNextModalDialog("TZVRenOptForm", [](QWidget* dialog) {
    auto* ok = Find<QPushButton>(dialog, "OKBtn");
    EXPECT_FALSE(ok->isEnabled());
    Find<QLineEdit>(dialog, "NameEdit")->setText("Renamed");
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
  });
  Press("RenOptBtn");
  EXPECT_EQ(ProfileList()[1].ProfileName, "Renamed");
  EXPECT_EQ(Box()->itemText(1), "Renamed");
  // Exactly one refresh: a rename rebuilds the box once.
  EXPECT_EQ(profileBoxRefreshes_, 1);
}

TEST_F(ProfileRow, NewProfileIsListedAndBecomesCurrent) {
  OpenWindow();
  // The new-profile dialog is answered with a name only, which is enough for the default "new
  // profile" source.
  OnNextModalDialog("TZVNewOptForm", [](QWidget* dialog) {
    Find<QLineEdit>(dialog, "NameEdit")->setText("Office");
    Find<QPushButton>(dialog, "OKBtn")->click();
  });
  Press("NewOptBtn");
  ASSERT_EQ(ProfileList().size(), 2u);
  // The created profile takes index 1 and is selected at once, both in the engine and in the box.
  EXPECT_EQ(CurrentProfile(), 1u);
  EXPECT_EQ(Box()->currentText(), "Office");
  EXPECT_GE(profileBoxRefreshes_, 1);
}

TEST_F(ProfileRow, ExportCopiesTheCurrentProfilesFile) {
  const std::string target = ScratchPath("exported.zvo");
  OpenWindow();
  EXPECT_EQ(Find<QToolButton>(form_.get(), "ExportOptBtn")->toolTip(), "Export capture profile ...");
  AnswerNextFileDialog("ExportDialog", QString::fromStdString(target));
  Press("ExportOptBtn");
  // The exported file must match the current profile's file byte for byte, and the export shows no
  // message.
  EXPECT_EQ(ReadBytes(target), ReadBytes(DefaultProfilePath()));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(ProfileRow, NewProfileDialogOkNeedsANameAndWhatTheChosenSourceNeeds) {
  // The dialog is built on its own, outside the options window, so only its own enabling rules are
  // exercised.
  TZVNewOptForm dialog;
  auto* ok = Find<QPushButton>(&dialog, "OKBtn");
  auto* name = Find<QLineEdit>(&dialog, "NameEdit");
  auto* profiles = Find<QComboBox>(&dialog, "ProfileComboBox");
  EXPECT_FALSE(ok->isEnabled()) << "no name";
  name->setText("Lab");
  EXPECT_TRUE(ok->isEnabled()) << "\"New capture profiles\" needs only the name";
  EXPECT_FALSE(profiles->isEnabled());

  Find<QRadioButton>(&dialog, "CopyRadio")->setChecked(true);
  EXPECT_TRUE(profiles->isEnabled());
  // Index -1 means no profile is selected, so the "Copy" source has nothing to copy and OK turns
  // off even though a name is present.
  profiles->setCurrentIndex(-1);
  EXPECT_FALSE(ok->isEnabled()) << "\"Copy\" with no profile selected";
  profiles->setCurrentIndex(0);
  EXPECT_TRUE(ok->isEnabled());

  // Switching to "Import" disables the profile list again and makes OK depend on the file name
  // field instead.
  Find<QRadioButton>(&dialog, "ImportRadio")->setChecked(true);
  EXPECT_FALSE(profiles->isEnabled());
  EXPECT_FALSE(ok->isEnabled()) << "\"Import\" with no file name";
  Find<QLineEdit>(&dialog, "FileNameEdit")->setText("/tmp/x.zvo");
  EXPECT_TRUE(ok->isEnabled());
}

}  // namespace
}  // namespace zv::test
