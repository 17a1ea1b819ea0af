/*
 * Checks a link that joins the source texts, in the order they were added, and writes the result
 * to its destinations. Adding a source or changing a text or the separator rewrites them at once
 * while the link is active.
 */
#include <Omber/DataModel/Objects/CaptureString.h>
#include <Omber/DataModel/Objects/MultipleCaptureStringLink.h>

#include <gtest/gtest.h>

#include <string>

using Omber::DataModel::Objects::CCaptureString;
using Omber::DataModel::Objects::CMultipleCaptureStringLink;

TEST(MultipleCaptureStringLink, JoinsTheSourcesWithTheSeparator) {
  CCaptureString a("a"), b("b"), c("c"), destination;
  CMultipleCaptureStringLink link;
  link.AddFrom(&a);
  link.AddTo(&destination);
  link.SetSeparator(", ");
  link.Enable(true);
  EXPECT_STREQ(destination.GetValue(), "a");  // one source: its text alone

  link.AddFrom(&b);
  link.AddFrom(&c);
  EXPECT_STREQ(destination.GetValue(), "a, b, c");

  b.SetValue(nullptr);  // a null text joins as empty
  EXPECT_STREQ(destination.GetValue(), "a, , c");

  link.SetSeparator("/");
  EXPECT_STREQ(destination.GetValue(), "a//c");
  link.SetSeparator(nullptr);
  EXPECT_STREQ(destination.GetValue(), "ac");
}

TEST(MultipleCaptureStringLink, WritesTheChangedSourceToo) {
  CCaptureString a("a"), b("b");
  CMultipleCaptureStringLink link;
  link.AddFrom(&a);
  link.AddFrom(&b);
  link.AddTo(&a);
  link.SetSeparator("+");
  link.Enable(true);
  EXPECT_STREQ(a.GetValue(), "a+b");
  // The changed source is itself rewritten: "x" joins with "b" as "x+b". Reacting to that write as
  // well would go on to "x+b+b".
  a.SetValue("x");  // the write into a starts no second update
  EXPECT_STREQ(a.GetValue(), "x+b");
}

TEST(MultipleCaptureStringLink, SeparatorOfAnInactiveLinkWritesNothing) {
  CCaptureString a("a"), b("b"), destination("old");
  CMultipleCaptureStringLink link;
  link.AddFrom(&a);
  link.AddFrom(&b);
  link.AddTo(&destination);
  link.SetSeparator("-");
  EXPECT_STREQ(destination.GetValue(), "old");
  link.Enable(true);
  link.Pause(true);
  // Kept while the link is paused and put to use when resuming recomputes the text.
  link.SetSeparator("*");
  EXPECT_STREQ(destination.GetValue(), "a-b");
  link.Pause(false);
  EXPECT_STREQ(destination.GetValue(), "a*b");
}
