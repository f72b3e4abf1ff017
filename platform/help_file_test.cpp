/*
 * Parses small help texts written in the tests and checks the topic count, the trimmed text and
 * the exact keyword lookup.
 */
#include "platform/help_file.h"

#include <gtest/gtest.h>

TEST(HelpFile, TopicsByKeywordWithTheirText) {
  auto topics = ParseHelpFile(
      "# comment before any topic\n"
      "stray text\n"
      "@topic About\r\n"
      "Line one\r\n"
      "\r\n"
      "  indented line\r\n"
      "\r\n"
      "@topic Keys\n"
      "F1 help\n"
      "@topic About\n"
      "second About, never found\n"
      "@topic Empty");
  // The repeated keyword is stored too: About, Keys, About and Empty make four.
  ASSERT_EQ(topics.size(), 4u);
  const THelpTopic* about = FindHelpTopic(topics, "About");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Text, "Line one\n\n  indented line");
  EXPECT_EQ(FindHelpTopic(topics, "Keys")->Text, "F1 help");
  EXPECT_EQ(FindHelpTopic(topics, "Empty")->Text, "");
  EXPECT_EQ(FindHelpTopic(topics, "about"), nullptr);
  EXPECT_EQ(FindHelpTopic(topics, "Abou"), nullptr);
}

TEST(HelpFile, NothingWithoutTopicLines) {
  EXPECT_TRUE(ParseHelpFile("").empty());
  // The marker includes its blank, so "@topicX" is an ordinary line, dropped because no topic is
  // open yet.
  EXPECT_TRUE(ParseHelpFile("@topicX\nno blank after the marker\n").empty());
}
