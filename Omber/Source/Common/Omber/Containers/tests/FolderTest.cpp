/*
 * Builds a two-level folder tree, assigns it to another folder and reads the result through the
 * interface, to show that names, items and subfolders are all copied.
 */
#include <Omber/Containers/Folder.h>

#include <gtest/gtest.h>

using Omber::Containers::Folder;
using Omber::Containers::IFolder;

TEST(Folder, TreeIsCopiedByAssignment) {
  Folder<int> root("Factory Presets");
  root.GetItemsCollection().SetCount(2);
  root.GetItemsCollection()[0] = 4;
  root.GetItemsCollection()[1] = 7;
  root.GetSubFoldersCollection().SetCount(1);
  root.GetSubFoldersCollection()[0].SetName("Bank");
  root.GetSubFoldersCollection()[0].GetItemsCollection().SetCount(1);
  root.GetSubFoldersCollection()[0].GetItemsCollection()[0] = 9;

  Folder<int> copy;
  EXPECT_STREQ(copy.GetName(), "");
  copy = root;
  // This change comes after the assignment, so the 9 read from the copy below proves that items of
  // a subfolder are not shared with the root.
  root.GetSubFoldersCollection()[0].GetItemsCollection()[0] = 1;

  IFolder<int>& seen = copy;
  EXPECT_STREQ(seen.GetName(), "Factory Presets");
  ASSERT_EQ(seen.GetItems().GetCount(), 2);
  EXPECT_EQ(seen.GetItems().Item(1), 7);
  ASSERT_EQ(seen.GetSubFolders().GetCount(), 1);
  IFolder<int>& bank = seen.GetSubFolders().Item(0);
  EXPECT_STREQ(bank.GetName(), "Bank");
  EXPECT_EQ(bank.GetItems().Item(0), 9);
  EXPECT_EQ(bank.GetSubFolders().GetCount(), 0);
}
