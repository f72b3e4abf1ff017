/*
 * Runs the view setters against a real TTreeNodes with a counting observer attached. One test
 * compares the full property set after groups of changes, so a setter that disturbs another field
 * is caught; the other checks that applying indents notifies each time.
 */
#include "view/view_settings.h"

#include <gtest/gtest.h>

namespace {

struct PropsWatcher : TTreeObserver {
  int told = 0;
  void ViewPropsChanged() override { ++told; }
};

TEST(ViewSettings, EachSetterChangesItsOwnPropertyAndTellsTheView) {
  TTreeNodes nodes;
  PropsWatcher watcher;
  nodes.AddObserver(&watcher);
  TTreeViewProps expected = nodes.ViewProps();

  SetViewToggle(nodes, TViewToggle::vtLines, false);
  expected.ShowLines = false;
  SetViewToggle(nodes, TViewToggle::vtButtons, false);
  expected.ShowButtons = false;
  SetViewToggle(nodes, TViewToggle::vtRoot, false);
  expected.ShowRoot = false;
  // The three toggles start from the tree's own defaults, captured above, so only the edited
  // fields may differ.
  EXPECT_EQ(nodes.ViewProps(), expected);
  SetViewToggle(nodes, TViewToggle::vtButtons, true);
  expected.ShowButtons = true;
  EXPECT_EQ(nodes.ViewProps(), expected);

  TFontProps font;
  font.Name = "Mono";
  font.Charset = 161;
  SetTreeFont(nodes, font);
  expected.Font = font;
  SetTreeColor(nodes, 0x00FF8000);
  expected.Color = 0x00FF8000;
  EXPECT_EQ(nodes.ViewProps(), expected);
  // Four toggles, one font and one color make six notifications.
  EXPECT_EQ(watcher.told, 6);
  nodes.RemoveObserver(&watcher);
}

TEST(ViewSettings, IndentsRepaintEvenWhenOnlyTheTextHeightChanges) {
  TTreeNodes nodes;
  PropsWatcher watcher;
  nodes.AddObserver(&watcher);
  float scale = 0.8f;
  ApplyIndents(nodes, scale, 29, 80);
  EXPECT_EQ(nodes.ViewProps().Indent, 29);
  EXPECT_EQ(scale, 0.8f);
  EXPECT_EQ(watcher.told, 1) << "the view repaints after every apply";
  // The indent stays 29, so the properties are equal to the stored ones; a second notification
  // proves that equal properties are still announced.
  ApplyIndents(nodes, scale, 29, 100);
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(watcher.told, 2);
  ApplyIndents(nodes, scale, 255, 1);
  EXPECT_EQ(nodes.ViewProps().Indent, 255);
  EXPECT_EQ(scale, 0.01f);
  nodes.RemoveObserver(&watcher);
}

}  // namespace
