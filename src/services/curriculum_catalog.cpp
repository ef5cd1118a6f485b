#include "services/curriculum_catalog.h"

#include "services/curriculum_catalog_parts.h"

#include <QUrl>

namespace quorel {

namespace {

const QString PUBLIC_DOMAIN_TRANSLATION = QStringLiteral(
    "The nineteenth-century English translation is in the public domain in the United States; the host's page "
    "layout and notes remain the host's.");

// Where no item page could be confirmed, the catalogue links the host's own search for the title.
QString librivox_search(const QString& title) {
    return QStringLiteral("https://librivox.org/search?q=%1&search_form=advanced")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(title)));
}

QString gutenberg_search(const QString& title) {
    return QStringLiteral("https://www.gutenberg.org/ebooks/search/?query=%1")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(title)));
}

QString archive_search(const QString& title) {
    return QStringLiteral("https://archive.org/search?query=%1")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("\"%1\"").arg(title))));
}

const QString LIBRIVOX_VOLUNTEERS = QStringLiteral("LibriVox volunteers");

}  // namespace

const QList<ReadingResource> RESOURCES = {
    {
        "web-bible",
        "",
        "World English Bible (with Deuterocanon)",
        "The WEB with the Apocrypha/Deuterocanon is bundled in Quorel Library, converted from its SWORD module; the "
        "Greek additions to Daniel are not divided into verses there and are missing from the bundled copy.",
        "https://ebible.org/web/",
        "Bundled public-domain text",
        "The World English Bible is in the public domain. “World English Bible” is a trademark of eBible.org; the "
        "bundled copy is converted from the text of its SWORD module.",
        "Bible, Scripture, Deuterocanon, exegesis",
    },
    {
        "apostolic-fathers",
        "Clement of Rome, Polycarp, Ignatius, Hermas, and others",
        "The Writings of the Apostolic Fathers",
        "The Ante-Nicene Christian Library translation (Edinburgh: T. & T. Clark) by Alexander Roberts, James "
        "Donaldson and F. Crombie: the letters of Clement, Polycarp, Ignatius and Barnabas, the Martyrdom of "
        "Polycarp, the fragments of Papias and the Shepherd of Hermas. The text does not ship with this program; the "
        "link searches Project Gutenberg for the volume.",
        gutenberg_search(QStringLiteral("The Writings of the Apostolic Fathers")),
        "Free online text",
        "The nineteenth-century translation is in the public domain in the United States; Project Gutenberg's "
        "licence terms apply to its own edition.",
        "Apostolic Fathers, early Christianity, ecclesiology, martyrdom",
    },
    {
        "justin-first-apology",
        "Justin Martyr",
        "First Apology",
        "Marcus Dods and George Reith's translation from the Ante-Nicene Fathers, volume I (American edition, 1885), "
        "as presented by New Advent.",
        "https://www.newadvent.org/fathers/0126.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "apologetics, Logos, baptism, Eucharist, persecution",
    },
    {
        "justin-second-apology",
        "Justin Martyr",
        "Second Apology",
        "Marcus Dods and George Reith's translation from the Ante-Nicene Fathers, volume I (American edition, 1885), "
        "as presented by New Advent.",
        "https://www.newadvent.org/fathers/0127.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "apologetics, Logos, martyrdom, Roman law",
    },
    {
        "polycarp-philippians",
        "Polycarp of Smyrna",
        "Epistle to the Philippians",
        "The Ante-Nicene Fathers translation (volume I, 1885) as presented by New Advent; the same letter also stands "
        "in the Apostolic Fathers volume.",
        "https://www.newadvent.org/fathers/0136.htm",
        "Free online text",
        PUBLIC_DOMAIN_TRANSLATION,
        "Apostolic Fathers, church order, righteousness, Scripture",
    },
    {
        "martyrdom-polycarp",
        "Church of Smyrna",
        "Martyrdom of Polycarp",
        "The encyclical letter of the church at Smyrna on Polycarp's death, in the Ante-Nicene Fathers translation "
        "(volume I, 1885) as presented by New Advent.",
        "https://www.newadvent.org/fathers/0102.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "martyrdom, hagiography, persecution, memory",
    },
    {
        "ignatius-epistles",
        "Ignatius of Antioch",
        "Seven Authentic Epistles (shorter recension)",
        "J. B. Lightfoot's translation of the seven letters in their short Greek form, the recension accepted as "
        "authentic, from The Apostolic Fathers (1891, completed by J. R. Harmer), on the Christian Classics Ethereal "
        "Library.",
        "https://ccel.org/ccel/lightfoot/fathers.html",
        "Free online older translation",
        "Lightfoot and Harmer's 1891 translation is in the public domain in the United States.",
        "ecclesiology, bishops, Eucharist, martyrdom, Docetism",
    },
    {
        "augustine-john",
        "Augustine of Hippo",
        "Tractates on the Gospel of John",
        "John Gibb and James Innes's translation from the Nicene and Post-Nicene Fathers, First Series, volume 7 "
        "(1888), as presented by New Advent.",
        "https://www.newadvent.org/fathers/1701.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "preaching, exegesis, Christology, Gospel of John",
    },
    {
        "augustine-confessions",
        "Augustine of Hippo",
        "Confessions",
        "Edward Bouverie Pusey's translation (1838) as Project Gutenberg eBook 3296, readable online and downloadable "
        "as EPUB, Kindle and plain text.",
        "https://www.gutenberg.org/ebooks/3296",
        "Free online text and downloads",
        "Pusey's translation is in the public domain; Project Gutenberg's licence terms apply to its own edition.",
        "conversion, memory, time, creation, confession",
    },
    {
        "augustine-city-god",
        "Augustine of Hippo",
        "City of God",
        "Marcus Dods's translation from the Nicene and Post-Nicene Fathers, First Series, volume 2 (1887), on the "
        "Christian Classics Ethereal Library, which offers the whole volume as a PDF download.",
        "https://www.ccel.org/ccel/schaff/npnf102.html",
        "Free hosted PDF",
        PUBLIC_DOMAIN_TRANSLATION,
        "two cities, Rome, providence, political theology, history",
    },
    {
        "augustine-grace-free-will",
        "Augustine of Hippo",
        "On Grace and Free Will",
        "Peter Holmes and Robert Ernest Wallis's translation from the Nicene and Post-Nicene Fathers, First Series, "
        "volume 5 (1887), as presented by New Advent.",
        "https://www.newadvent.org/fathers/1510.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "grace, free will, Pelagian controversy, merit",
    },
    {
        "augustine-collection",
        "Augustine of Hippo",
        "NPNF Augustine Collection",
        "The eight Augustine volumes of the Nicene and Post-Nicene Fathers, First Series (1886-1888), edited by Philip "
        "Schaff; the link opens volume 1 (Prolegomena, Confessions and Letters) on the Christian Classics Ethereal "
        "Library, from which the other volumes are reached.",
        "https://www.ccel.org/ccel/schaff/npnf101.html",
        "Free online collection",
        "The NPNF translations are in the public domain in the United States.",
        "Donatism, Pelagianism, Trinity, letters, sermons",
    },
    {
        "gregory-soul-resurrection",
        "Gregory of Nyssa",
        "On the Soul and the Resurrection",
        "William Moore and Henry Austin Wilson's translation from the Nicene and Post-Nicene Fathers, Second Series, "
        "volume 5 (1893), as presented by New Advent.",
        "https://www.newadvent.org/fathers/2915.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "resurrection, soul, eschatology, Macrina",
    },
    {
        "john-damascus-orthodox-faith",
        "John of Damascus",
        "An Exposition of the Orthodox Faith",
        "S. D. F. Salmond's translation from the Nicene and Post-Nicene Fathers, Second Series, volume 9 (1899), as "
        "presented by New Advent.",
        "https://www.newadvent.org/fathers/3304.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "dogmatic synthesis, Trinity, Christology, icons",
    },
    {
        "athanasius-incarnation",
        "Athanasius of Alexandria",
        "On the Incarnation of the Word",
        "Archibald Robertson's translation from the Nicene and Post-Nicene Fathers, Second Series, volume 4 (1892), "
        "as presented by New Advent.",
        "https://www.newadvent.org/fathers/2802.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "incarnation, atonement, Logos, Arian controversy",
    },
    {
        "tertullian-collection",
        "Tertullian",
        "ANF III-IV: Tertullian's Writings",
        "The Ante-Nicene Fathers, volumes III and IV (1885), translated by Sydney Thelwall, Peter Holmes and others; "
        "the link opens volume III on the Christian Classics Ethereal Library.",
        "https://www.ccel.org/ccel/schaff/anf03.html",
        "Free online collection",
        "The Ante-Nicene Fathers translations are in the public domain in the United States.",
        "apologetics, Trinity, rule of faith, North Africa, Montanism",
    },
    {
        "clement-alexandria",
        "Clement of Alexandria",
        "ANF II: Exhortation, Instructor, Stromata, and Remains",
        "William Wilson's translation of Clement in the Ante-Nicene Fathers, volume II (1885), on the Christian "
        "Classics Ethereal Library; the volume also holds Hermas, Tatian, Athenagoras and Theophilus.",
        "https://www.ccel.org/ccel/schaff/anf02.html",
        "Free online collection",
        "The Ante-Nicene Fathers translations are in the public domain in the United States.",
        "Alexandria, philosophy, gnosis, Christian formation",
    },
    {
        "eusebius-history",
        "Eusebius of Caesarea",
        "History of the Church",
        "Arthur Cushman McGiffert's translation of the Church History from the Nicene and Post-Nicene Fathers, Second "
        "Series, volume 1 (1890), as presented by New Advent.",
        "https://www.newadvent.org/fathers/2501.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "church history, historiography, canon, persecution, Constantine",
    },
    {
        "seven-councils",
        "Henry R. Percival (editor)",
        "The Seven Ecumenical Councils",
        "The Nicene and Post-Nicene Fathers, Second Series, volume 14 (1900): the creeds, canons and decrees of the "
        "seven ecumenical councils with excursuses, on the Christian Classics Ethereal Library.",
        "https://www.ccel.org/ccel/schaff/npnf214.html",
        "Free online older translation",
        "Percival's 1900 edition is in the public domain in the United States.",
        "councils, creeds, canons, Christology, reception",
    },
    {
        "chrysostom-collection",
        "John Chrysostom",
        "NPNF Chrysostom Collection",
        "The six Chrysostom volumes of the Nicene and Post-Nicene Fathers, First Series (volumes 9-14, 1889-1890); "
        "the link opens volume 9 (On the Priesthood and other treatises, homilies and letters) on the Christian "
        "Classics Ethereal Library.",
        "https://www.ccel.org/ccel/schaff/npnf109.html",
        "Free online collection",
        "The NPNF translations are in the public domain in the United States.",
        "preaching, exegesis, moral formation, Antioch",
    },
    {
        "ephrem-selected",
        "Ephrem the Syrian",
        "Selected Hymns and Homilies",
        "The selections from Ephraim Syrus translated by John Gwynn and others in the Nicene and Post-Nicene Fathers, "
        "Second Series, volume 13 (1898), on the Christian Classics Ethereal Library.",
        "https://www.ccel.org/ccel/schaff/npnf213.html",
        "Free online collection",
        "The NPNF translations are in the public domain in the United States.",
        "Syriac Christianity, hymnody, poetic theology, Nativity",
    },
    {
        "cyril-catechetical",
        "Cyril of Jerusalem",
        "Catechetical Lectures",
        "Edwin Hamilton Gifford's translation from the Nicene and Post-Nicene Fathers, Second Series, volume 7 (1894), "
        "as presented by New Advent.",
        "https://www.newadvent.org/fathers/3101.htm",
        "Free online older translation",
        PUBLIC_DOMAIN_TRANSLATION,
        "catechesis, creed, baptism, mystagogy, Jerusalem",
    },
    {
        "seraphim-holy-spirit",
        "Seraphim of Sarov",
        "On the Acquisition of the Holy Spirit",
        "An English translation of Nicholas Motovilov's account of his conversation with St Seraphim in the winter "
        "of 1831, read on the Orthodox Christian Information Center's site.",
        "https://www.orthodoxinfo.com/praxis/wonderful.aspx",
        "Free publisher-hosted reading",
        "Not represented as public domain; the translation is read free of charge on the host's site under its own "
        "terms.",
        "Holy Spirit, prayer, Russian spirituality, theosis",
    },
    {
        "cyprian-collection",
        "Cyprian of Carthage",
        "ANF V: Treatises and Letters",
        "Ernest Wallis's translation of Cyprian's treatises and letters in the Ante-Nicene Fathers, volume V (1886), "
        "on the Christian Classics Ethereal Library; the volume also holds Hippolytus and Novatian.",
        "https://www.ccel.org/ccel/schaff/anf05.html",
        "Free online collection",
        "The Ante-Nicene Fathers translations are in the public domain in the United States.",
        "church unity, the lapsed, baptism, North Africa",
    },
    {
        "ambrose-collection",
        "Ambrose of Milan",
        "Selected Works and Letters",
        "H. de Romestin's translation in the Nicene and Post-Nicene Fathers, Second Series, volume 10 (1896), on the "
        "Christian Classics Ethereal Library: On the Duties of the Clergy, On the Holy Spirit, On the Mysteries and "
        "letters.",
        "https://www.ccel.org/ccel/schaff/npnf210.html",
        "Free online collection",
        "The NPNF translations are in the public domain in the United States.",
        "Milan, sacraments, ethics, Holy Spirit, letters",
    },
    {
        "aquinas-summa",
        "Thomas Aquinas",
        "Summa Theologiae",
        "The translation by the Fathers of the English Dominican Province (second revised edition, 1920), as "
        "presented by New Advent.",
        "https://www.newadvent.org/summa/",
        "Free online text",
        "The 1920 English Dominican translation is in the public domain in the United States.",
        "scholasticism, sacred doctrine, God, virtue, law, grace, sacraments",
    },
    {
        "aquinas-additional",
        "Thomas Aquinas",
        "Additional Aquinas Texts and Research Links",
        "An index of Aquinas's works in Latin with English translations where they exist (Summa contra Gentiles, "
        "disputed questions, biblical commentaries and the Catena Aurea), hosted at isidore.co.",
        "https://isidore.co/aquinas/",
        "Free linked-text index",
        "The linked translations differ in date and rights; check each text's own statement before reusing it.",
        "scholasticism, commentaries, disputed questions, research",
    },
    {
        "desert-fathers",
        "E. A. Wallis Budge (translator)",
        "The Paradise or Garden of the Holy Fathers, Volume II",
        "Budge's translation from the Syriac compilation of ʿAnan-Ishoʿ (London: Chatto & Windus, 1907), volume II "
        "with the sayings of the Egyptian desert fathers, in the Internet Archive's scans; the link searches "
        "its collection for the volumes.",
        archive_search(QStringLiteral("The Paradise or Garden of the Holy Fathers")),
        "Public-domain scan",
        "The 1907 edition is in the public domain in the United States; the scan is free to read and download.",
        "monasticism, desert spirituality, sayings, humility",
    },
    {
        "ladder-divine-ascent",
        "John Climacus",
        "The Ladder of Divine Ascent",
        "Archimandrite Lazarus Moore's English translation (London: Faber and Faber, 1959), a twentieth-century "
        "edition still in copyright that the Internet Archive lends through controlled borrowing; the link searches "
        "its lending library for the title.",
        archive_search(QStringLiteral("The Ladder of Divine Ascent")),
        "Controlled borrowing",
        "Not bundled or represented as public domain; an Internet Archive account and loan may be required.",
        "monasticism, asceticism, prayer, virtues",
    },
    {
        "luther-collection",
        "Martin Luther",
        "CCEL Luther Collection",
        "Luther's works in older English translations on the Christian Classics Ethereal Library, among them the "
        "Ninety-Five Theses, Concerning Christian Liberty, the Treatise on Good Works and The Bondage of the Will.",
        "https://www.ccel.org/ccel/luther",
        "Free online collection",
        "The older translations are in the public domain in the United States; CCEL marks each work's rights.",
        "Reformation, justification, Christian freedom, indulgences",
    },
    {
        "luther-small-catechism",
        "Martin Luther",
        "Small Catechism",
        "The Small Catechism of 1529 in the English of the Concordia Triglotta (1921), as presented on "
        "bookofconcord.org.",
        "https://bookofconcord.org/small-catechism/",
        "Free online text",
        "The 1921 Triglotta translation is in the public domain in the United States.",
        "catechesis, Ten Commandments, creed, Lord's Prayer, sacraments",
    },
    {
        "luther-large-catechism",
        "Martin Luther",
        "Large Catechism",
        "The Large Catechism of 1529 in the English of the Concordia Triglotta (1921), translated by F. Bente and "
        "W. H. T. Dau, as presented on bookofconcord.org.",
        "https://bookofconcord.org/large-catechism/",
        "Free online text",
        "The 1921 Triglotta translation is in the public domain in the United States.",
        "catechesis, law and gospel, baptism, Lord's Supper, prayer",
    },
    {
        "luther-bondage-will",
        "Martin Luther",
        "The Bondage of the Will",
        "Henry Cole's English translation (1823) of De servo arbitrio, Luther's 1525 reply to Erasmus, on the "
        "Christian Classics Ethereal Library, which offers it as a PDF download.",
        "https://www.ccel.org/ccel/luther/bondage",
        "Free hosted PDF",
        "Cole's 1823 translation is in the public domain.",
        "free will, grace, predestination, Erasmus",
    },
    {
        "schaff-history",
        "Philip Schaff",
        "History of the Christian Church, Eight Volumes",
        "Schaff's eight-volume history from the apostolic age to the Swiss Reformation (revised editions of the 1880s "
        "and 1890s; volumes V and VI by his son David S. Schaff), on the Christian Classics Ethereal Library; the link "
        "opens volume I.",
        "https://www.ccel.org/ccel/schaff/hcc1.html",
        "Free online older history",
        "Schaff's history is in the public domain in the United States; as an older work its judgements should be "
        "read beside current scholarship.",
        "church history, historiography, Middle Ages, Reformation",
    },
};

const QList<ResourceRecordings> AUDIO_RESOURCES = {
    {"apostolic-fathers",
     {
         {"Didache: The Teaching of the Twelve Apostles", librivox_search("Didache"), "21 min",
          "The complete Didache, an early church manual with the Two Ways teaching; it was rediscovered in 1873, "
          "after the Apostolic Fathers volume was translated.",
          LIBRIVOX_VOLUNTEERS},
         {"Tracts for the Times, Volume 1 — patristic selections", librivox_search("Tracts for the Times"),
          "Selected tracks",
          "Selected tracks of the Oxford Movement's tracts that translate or discuss the earliest Christian writers.",
          LIBRIVOX_VOLUNTEERS},
     }},
    {"justin-first-apology",
     {
         {"The First Apology of Justin Martyr", "https://librivox.org/the-first-apology-by-martyr/", "2 hr 10 min",
          "Complete work in an older English translation.", LIBRIVOX_VOLUNTEERS},
     }},
    {"justin-second-apology",
     {
         {"The Second Apology of Justin Martyr", librivox_search("Second Apology Justin Martyr"), "30 min",
          "Complete work in an older English translation.", LIBRIVOX_VOLUNTEERS},
     }},
    {"polycarp-philippians",
     {
         {"The Epistle of Polycarp to the Philippians", librivox_search("Epistle of Polycarp to the Philippians"),
          "15 min", "The complete letter.", LIBRIVOX_VOLUNTEERS},
     }},
    {"martyrdom-polycarp",
     {
         {"The Early Church Collection, Volume 1 — Martyrdom of Polycarp", librivox_search("Early Church Collection"),
          "19 min selection", "The Martyrdom of Polycarp is one reading of this collection.", LIBRIVOX_VOLUNTEERS},
     }},
    {"ignatius-epistles",
     {
         {"Epistles of Ignatius", librivox_search("Epistles of Ignatius"), "1 hr 17 min",
          "The letters of Ignatius in an older English translation.", LIBRIVOX_VOLUNTEERS},
     }},
    {"augustine-confessions",
     {
         {"The Confessions — Pusey translation", "https://librivox.org/the-confessions-by-saint-augustine-of-hippo/",
          "11 hr 45 min", "All thirteen books in Edward Bouverie Pusey's translation.", LIBRIVOX_VOLUNTEERS},
         {"Confessions — Outler translation", librivox_search("Confessions Outler"), "13 hr 50 min",
          "All thirteen books in Albert C. Outler's translation (1955).", LIBRIVOX_VOLUNTEERS},
     }},
    {"augustine-city-god",
     {
         {"The City of God — Marcus Dods translation", "https://librivox.org/the-city-of-god-by-st-augustine-of-hippo/",
          "40 hr 27 min", "All twenty-two books in Marcus Dods's translation.", LIBRIVOX_VOLUNTEERS},
     }},
    {"augustine-grace-free-will",
     {
         {"On Grace and Free Will", librivox_search("On Grace and Free Will"), "2 hr 2 min", "The complete treatise.",
          LIBRIVOX_VOLUNTEERS},
     }},
    {"john-damascus-orthodox-faith",
     {
         {"The Orthodox Faith", librivox_search("Orthodox Faith John of Damascus"), "8 hr 40 min",
          "All four books of the Exposition.", LIBRIVOX_VOLUNTEERS},
     }},
    {"athanasius-incarnation",
     {
         {"On the Incarnation", "https://archive.org/details/on_the_incarnation_2206_librivox", "2 hr 21 min",
          "The complete treatise.", LIBRIVOX_VOLUNTEERS},
     }},
    {"tertullian-collection",
     {
         {"Apology", librivox_search("Apology Tertullian"), "3 hr 12 min", "Tertullian's Apology, complete.",
          LIBRIVOX_VOLUNTEERS},
         {"The Shorter Works of Tertullian, Volume 1", librivox_search("Shorter Works of Tertullian"), "14 hr 27 min",
          "A collection of Tertullian's shorter treatises.", LIBRIVOX_VOLUNTEERS},
     }},
    {"clement-alexandria",
     {
         {"Address of Clement of Alexandria to the Heathen", librivox_search("Clement of Alexandria"),
          "9 min selection", "A selection from the Exhortation to the Greeks.", LIBRIVOX_VOLUNTEERS},
     }},
    {"eusebius-history",
     {
         {"Eusebius History of the Christian Church", librivox_search("Eusebius"), "14 hr 54 min",
          "The Church History in an older English translation.", LIBRIVOX_VOLUNTEERS},
     }},
    {"seven-councils",
     {
         {"The Creeds of Christendom — conciliar selections", librivox_search("Creeds of Christendom"),
          "Selected tracks", "The tracks with the creeds and definitions of the ecumenical councils.",
          LIBRIVOX_VOLUNTEERS},
     }},
    {"chrysostom-collection",
     {
         {"Homilies on Ephesians", librivox_search("Homilies on Ephesians"), "13 hr 22 min",
          "Chrysostom's homilies on the Letter to the Ephesians.", LIBRIVOX_VOLUNTEERS},
     }},
    {"cyprian-collection",
     {
         {"The Early Church Collection, Volume 2 — Cyprian selections", librivox_search("Early Church Collection"),
          "Selected tracks", "The readings of this collection taken from Cyprian.", LIBRIVOX_VOLUNTEERS},
     }},
    {"aquinas-summa",
     {
         {"Summa Theologica audiobook series", librivox_search("Summa Theologica"), "Multi-volume series",
          "The Summa read in several LibriVox volumes; each volume has its own catalogue page.", LIBRIVOX_VOLUNTEERS},
     }},
    {"desert-fathers",
     {
         {"The Paradise, or Garden of the Holy Fathers — Book 2",
          librivox_search("Paradise or Garden of the Holy Fathers"), "4 hr 15 min",
          "A reading from Budge's translation of the sayings.", LIBRIVOX_VOLUNTEERS},
     }},
    {"luther-collection",
     {
         {"Concerning Christian Liberty", librivox_search("Concerning Christian Liberty"), "1 hr 55 min",
          "The complete treatise of 1520.", LIBRIVOX_VOLUNTEERS},
         {"The Ninety-Five Theses — Short Nonfiction Collection 003", librivox_search("Short Nonfiction Collection"),
          "35 min selection", "The Ninety-Five Theses are one track of this collection.", LIBRIVOX_VOLUNTEERS},
     }},
    {"luther-small-catechism",
     {
         {"The Small Catechism", librivox_search("Small Catechism"), "55 min", "The complete Small Catechism.",
          LIBRIVOX_VOLUNTEERS},
     }},
    {"luther-large-catechism",
     {
         {"The Large Catechism", librivox_search("Large Catechism"), "5 hr 47 min", "The complete Large Catechism.",
          LIBRIVOX_VOLUNTEERS},
     }},
    {"luther-bondage-will",
     {
         {"The Bondage of the Will", librivox_search("Bondage of the Will"), "12 hr 31 min", "The complete work.",
          LIBRIVOX_VOLUNTEERS},
     }},
};

const QList<Course> COURSES = {
    catalog_parts::thl_100(), catalog_parts::pat_110(), catalog_parts::doc_210(), catalog_parts::aug_220(),
    catalog_parts::est_230(), catalog_parts::med_310(), catalog_parts::ref_320(), catalog_parts::his_330(),
};

const ReadingResource* catalog_resource(const QString& slug) {
    for (const ReadingResource& resource : RESOURCES) {
        if (resource.slug == slug) {
            return &resource;
        }
    }
    return nullptr;
}

QList<AudioRecording> catalog_recordings(const QString& slug) {
    for (const ResourceRecordings& entry : AUDIO_RESOURCES) {
        if (entry.slug == slug) {
            return entry.recordings;
        }
    }
    return {};
}

}  // namespace quorel
