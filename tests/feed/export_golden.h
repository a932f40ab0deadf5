/*
 * Gives the expected bytes of one complete export, so that the test of the XML builder and the
 * test of the database-driven export compare with the same text. The caller supplies the generator
 * text, which is placed between its tags as it stands and must therefore already be escaped. Both
 * tests have to set up the same show, image and two episodes; a change to the text here affects
 * both.
 */
#pragma once

#include <QByteArray>

// The export file of the two-episode show that the export tests build, with its generator text
// (the adapter writes the program's own, the engine what it is given).
inline QByteArray goldenExport(const QByteArray& generator) {
    // The comparison is byte for byte: each line ends in CR LF, the last one too, and the é is
    // spelled as its two UTF-8 bytes. The two forms of empty element are not interchangeable:
    // subject, webmaster, editor, domain and journalist are written as a pair of tags, the others
    // in the short form. The second item has no CreateDate line because its episode has no
    // creation stamp.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                      "<rss version=\"2.0\">\r\n"
                      "<channel>\r\n") +
           "<generator>" + generator + "</generator>\r\n" +
           QByteArray("<title>Le caf\xC3\xA9</title>\r\n"
                      "<description>Desc</description>\r\n"
                      "<link>http://radio.example/</link>\r\n"
                      "<pubDate>25/12/2008 14:30:00</pubDate>\r\n"
                      "<subject></subject>\r\n"
                      "<category>Jazz</category>\r\n"
                      "<webmaster></webmaster>\r\n"
                      "<editor></editor>\r\n"
                      "<domain></domain>\r\n"
                      "<journalist></journalist>\r\n"
                      "<managingEditor/>\r\n"
                      "<category domain=\"http://radio.example/cat\">Musique"
                      "</category>\r\n"
                      "<language>fr-fr</language>\r\n"
                      "<webMaster/>\r\n"
                      "<image>\r\n"
                      "<title>Logo</title>\r\n"
                      "<description/>\r\n"
                      "<link>POD00001_20081225.jpg</link>\r\n"
                      "<url>http://radio.example/logo.jpg</url>\r\n"
                      "<width/>\r\n"
                      "<height>400</height>\r\n"
                      "</image>\r\n"
                      "<item>\r\n"
                      "<title>Un</title>\r\n"
                      "<description/>\r\n"
                      "<link>POD00001_ART00001_20261213.mp3</link>\r\n"
                      "<soundfile>POD00001_ART00001_20261213.mp3</soundfile>\r\n"
                      "<url>http://radio.example/un.mp3</url>\r\n"
                      "<urlname/>\r\n"
                      "<CreateDate>25/12/2008 14:30:00</CreateDate>\r\n"
                      "</item>\r\n"
                      "<item>\r\n"
                      "<title>Deux</title>\r\n"
                      "<description/>\r\n"
                      "<link>POD00001_ART00002_20261213.mp3</link>\r\n"
                      "<soundfile>POD00001_ART00002_20261213.mp3</soundfile>\r\n"
                      "<url/>\r\n"
                      "<urlname/>\r\n"
                      "</item>\r\n"
                      "</channel>\r\n"
                      "</rss>\r\n");
}
