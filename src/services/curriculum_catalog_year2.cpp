// The second-year courses of the curriculum catalogue.

#include "services/curriculum_catalog_parts.h"

namespace quorel::catalog_parts {

Course est_230() {
    return Course{
        "EST 230",
        "Eastern Christian Classics and Spiritual Theology",
        "Greek and Syriac Christian classics read as theology and as guides to prayer: Gregory of Nyssa, Ephrem, "
        "John Chrysostom and John of Damascus, the sayings of the desert, the Ladder of John Climacus, and Seraphim "
        "of Sarov.",
        "Intermediate undergraduate",
        "Year 2 · Fall A",
        3,
        "7-9 hours per week for 8 weeks",
        "Describe the main genres of Eastern Christian spiritual writing\n"
        "Explain how doctrine and prayer shape each other in these authors\n"
        "Read monastic sayings and ascetic texts in their settings\n"
        "Compare Greek, Syriac and Russian voices within one tradition",
        "Write a 3,000-word essay on one spiritual theme (prayer, stillness, repentance or deification) across three "
        "of the course's authors.",
        50,
        {
            make_unit(1, "Resurrection with Gregory of Nyssa",
                      "Explain how Gregory and Macrina reason about the soul and the hope of resurrection.",
                      "Write a page on how grief frames the dialogue.",
                      required("gregory-soul-resurrection", "Read the whole dialogue.")),
            make_unit(2, "Syriac poetic theology", "Describe how Ephrem teaches doctrine through hymns.",
                      "Write a page on the images Ephrem uses for the incarnation.",
                      required("ephrem-selected", "Read the first five Hymns on the Nativity.")),
            make_unit(
                3, "Chrysostom: Scripture and moral formation",
                "Explain how Chrysostom moves from the text of Scripture to the conduct of his hearers.",
                "Write a page on the practical counsel of one homily.",
                required("chrysostom-collection", "Read Homilies 1-3 on Ephesians (volume 13 of the collection).")),
            make_unit(4, "John of Damascus and synthesis",
                      "Explain how John gathers earlier Greek teaching on the incarnation.",
                      "Write a page on how he uses earlier fathers without naming a new doctrine.",
                      required("john-damascus-orthodox-faith", "Read Book 3, chapters 1-7.")),
            make_unit(5, "The desert as school",
                      "Describe the desert fathers' teaching through short sayings and stories.",
                      "Choose five sayings and explain the virtue each one teaches.",
                      required("desert-fathers", "Read a hundred of the sayings in the volume.")),
            make_unit(6, "The Ladder and ascetic progression",
                      "Explain the Ladder's picture of the spiritual life as a sequence of steps.",
                      "Write a page on one step and its place in the sequence.",
                      supplemental("ladder-divine-ascent", "Read Steps 1-7 if a loan is available."),
                      required("desert-fathers",
                               "If the loan is unavailable, read further sayings on stillness and prayer instead.")),
            make_unit(7, "Seraphim and the Holy Spirit",
                      "Explain Seraphim's claim that the aim of the Christian life is the acquisition of the Spirit.",
                      "Write a page relating the conversation to the earlier desert teaching.",
                      required("seraphim-holy-spirit", "Read the whole conversation.")),
            make_unit(8, "Doctrine and spiritual practice",
                      "Weigh how liturgy and teaching form the spiritual life in the course's authors.",
                      "Present the thesis and outline of your final essay.",
                      supplemental("cyril-catechetical", "Read the five Mystagogical Lectures.")),
        },
    };
}

Course med_310() {
    return Course{
        "MED 310",
        "Medieval Theology through Thomas Aquinas",
        "A close reading of the Summa Theologiae: its method, its teaching on God and the Trinity, creation and the "
        "human person, happiness, virtue, law and grace, and Christ and the sacraments, with a final week in Aquinas's "
        "other works.",
        "Upper-level undergraduate",
        "Year 2 · Fall B",
        3,
        "8-10 hours per week for 8 weeks",
        "Read a scholastic article: objections, sed contra, response and replies\n"
        "Explain Aquinas's account of sacred doctrine and of God\n"
        "Describe his teaching on the human person, virtue, law and grace\n"
        "Place the Summa within Aquinas's wider work and its later reception",
        "Write a 3,000-word commentary on one question of the Summa, article by article, with its sources and one "
        "later response.",
        60,
        {
            make_unit(1, "Scholastic method and sacred doctrine",
                      "Describe the form of a disputed question and Aquinas's account of theology as a science.",
                      "Summarise each article of the first question in two sentences.",
                      required("aquinas-summa", "Read First Part, Question 1, all ten articles.")),
            make_unit(2, "Whether God exists", "Explain the five ways and what they claim to show.",
                      "Write a page on one of the five ways and an objection to it.",
                      required("aquinas-summa", "Read First Part, Question 2.")),
            make_unit(3, "Divine names and attributes",
                      "Explain divine simplicity and how Aquinas says we can name God.",
                      "Write a page on analogy in Question 13.",
                      required("aquinas-summa", "Read First Part, Questions 3, 4, 8-11 and 13.")),
            make_unit(4, "Trinity", "Explain processions, relations and persons in Aquinas's account of the Trinity.",
                      "Write a page on how relation answers the problem of three and one.",
                      required("aquinas-summa", "Read First Part, Questions 27-29 and 37-38.")),
            make_unit(5, "Creation and the human person",
                      "Explain creation from nothing and the soul as the form of the body.",
                      "Write a page on why Aquinas holds that the soul is the body's form.",
                      required("aquinas-summa", "Read First Part, Questions 44-46 and 75-76.")),
            make_unit(
                6, "Happiness, virtue, law, and grace",
                "Explain how happiness, law and grace structure Aquinas's moral theology.",
                "Write a page on the definition of law in Question 90.",
                required("aquinas-summa", "Read First Part of the Second Part, Questions 1-5, 90-91 and 109-110.")),
            make_unit(7, "Christ and sacraments",
                      "Explain why the incarnation was fitting and what a sacrament is for Aquinas.",
                      "Write a page on the definition of a sacrament in Question 60.",
                      required("aquinas-summa", "Read Third Part, Questions 1-2 and 60-62.")),
            make_unit(8, "Beyond the Summa", "Place the Summa among Aquinas's other works.",
                      "Present the question you will comment on and the sources you will use.",
                      required("aquinas-additional", "Read Summa contra Gentiles, Book 1, chapters 1-9.")),
        },
    };
}

Course ref_320() {
    return Course{
        "REF 320",
        "Luther and the Reformation",
        "Martin Luther's theology in its late-medieval setting: the indulgence controversy, Christian freedom, "
        "justification by faith, the catechisms and the debate with Erasmus over the will, ending with the contested "
        "legacy of the Reformation.",
        "Upper-level undergraduate",
        "Year 2 · Spring A",
        3,
        "8-10 hours per week for 8 weeks",
        "Describe the late-medieval church and the indulgence controversy\n"
        "Explain Luther's teaching on faith, freedom and justification\n"
        "Read the catechisms as instruments of reform\n"
        "Assess the debate over the will and the Reformation's receptions",
        "Write a 3,000-word essay on one of Luther's treatises: its occasion, argument, sources in Scripture and "
        "tradition, and one Catholic or Protestant response.",
        70,
        {
            make_unit(1, "Late-medieval setting and historiography",
                      "Describe the church Luther knew and how historians have framed the Reformation.",
                      "Write a page on one late-medieval practice and how Schaff judges it.",
                      required("schaff-history", "Read the opening chapters of volumes VI and VII.")),
            make_unit(2, "Ninety-Five Theses", "Explain what the theses dispute about indulgences and penance.",
                      "Group the theses by theme and summarise each group.",
                      required("luther-collection", "Read the Ninety-Five Theses in full.")),
            make_unit(3, "Christian freedom",
                      "Explain Luther's paradox of the Christian as free lord and dutiful servant.",
                      "Write a page on the two theses that open the treatise.",
                      required("luther-collection", "Read Concerning Christian Liberty (1520).")),
            make_unit(4, "Word, faith, and justification", "Explain how Luther reads Paul on justification by faith.",
                      "Write a page comparing Luther's argument with the Pauline texts.",
                      required("luther-collection", "Read the opening sections of the Treatise on Good Works."),
                      required("web-bible", "Read Romans 1-5 and Galatians 2-3.")),
            make_unit(5, "The Small Catechism", "Describe the Small Catechism's form and its use in the household.",
                      "Write a page on the question “What does this mean?” as a teaching method.",
                      required("luther-small-catechism", "Read the whole Small Catechism.")),
            make_unit(6, "The Large Catechism", "Compare the Large Catechism's fuller teaching with the Small.",
                      "Write a page on Luther's exposition of the Creed in both catechisms.",
                      required("luther-large-catechism", "Read the prefaces and the parts on the Creed and prayer."),
                      required("luther-small-catechism", "Reread the explanations of the Creed alongside.")),
            make_unit(
                7, "Bondage of the Will", "Explain Luther's case against Erasmus on free choice.",
                "Write a page on one scriptural argument Luther presses against Erasmus.",
                required("luther-bondage-will", "Read the introduction and Luther's review of Erasmus's preface."),
                supplemental("augustine-grace-free-will", "Compare the older treatise Luther's debate drew on.")),
            make_unit(8, "Legacy and contested reception",
                      "Weigh how Luther's reform was received, resisted and reinterpreted.",
                      "Present the thesis and outline of your final essay.",
                      required("luther-collection",
                               "Read the Address to the Christian Nobility in First Principles of the Reformation.")),
        },
    };
}

Course his_330() {
    return Course{
        "HIS 330",
        "Church History: Sources and Turning Points",
        "A capstone survey of church history from the apostolic age to the Reformation, read in primary sources and "
        "in the older histories that first told the story, with attention to how histories are written.",
        "Upper-level undergraduate capstone",
        "Year 2 · Spring B",
        3,
        "8-10 hours per week for 10 weeks",
        "Narrate the main turning points of church history to the Reformation\n"
        "Read primary sources as evidence for historical claims\n"
        "Compare ancient and modern ways of writing church history\n"
        "Present an independent historical argument from sources",
        "Prepare a capstone exhibition: a 4,000-word illustrated essay on one turning point, built from at least four "
        "primary sources in the library and one older history, with a reflection on method.",
        80,
        {
            make_unit(1, "Apostolic and post-apostolic worlds",
                      "Describe the first Christian communities and their Jewish and Roman settings.",
                      "Write a page on one community in Acts and what later sources add.",
                      required("web-bible", "Read Acts 1-15."),
                      required("schaff-history", "Read volume I on the apostolic church.")),
            make_unit(2, "Second-century identity and persecution",
                      "Explain how Christians described themselves to outsiders and to each other.",
                      "Write a page on what the sources show about Roman procedure against Christians.",
                      required("justin-first-apology", "Read chapters 1-12 and 65-68."),
                      required("martyrdom-polycarp", "Read the whole account.")),
            make_unit(3, "From persecution to Constantine",
                      "Trace the change from the Great Persecution to imperial favour.",
                      "Write a page on how Eusebius tells the turn under Constantine.",
                      required("eusebius-history", "Read Books 8-10."),
                      supplemental("schaff-history", "Read the chapters on persecution in volume II.")),
            make_unit(4, "Councils and imperial Christianity",
                      "Explain how imperial power shaped the Council of Nicaea and the councils after it.",
                      "Write a page on the emperor's part in one council.",
                      required("seven-councils", "Read the creed and canons of the Council of Nicaea (325)."),
                      supplemental("athanasius-incarnation", "Read the treatise for the theology at stake.")),
            make_unit(5, "Latin Christianity and Augustine",
                      "Describe Latin Christianity in Augustine's time and the crisis of Rome.",
                      "Write a page on how Augustine answers the pagan charge after 410.",
                      required("augustine-confessions", "Read Book 8."),
                      required("augustine-city-god", "Read Book 1.")),
            make_unit(6, "Eastern and monastic traditions",
                      "Describe the rise of monasticism and of Syriac Christianity.",
                      "Write a page on what the sayings show about life in the desert.",
                      required("desert-fathers", "Read a selection of sayings in the volume."),
                      supplemental("ephrem-selected", "Read two of the Hymns on the Nativity.")),
            make_unit(7, "Medieval synthesis",
                      "Explain how the universities and scholastic theology shaped medieval Christianity.",
                      "Write a page on what the Summa's form tells a historian about its schools.",
                      required("aquinas-summa",
                               "Read First Part, Question 1, and First Part of the Second Part, Question 90.")),
            make_unit(8, "Reformation movements", "Describe the causes and first texts of the Reformation.",
                      "Write a page comparing a catechism with a polemical treatise as historical sources.",
                      required("luther-small-catechism", "Read the whole Small Catechism."),
                      required("luther-collection", "Read the Ninety-Five Theses.")),
            make_unit(9, "How histories are written",
                      "Assess the aims and assumptions of a nineteenth-century church historian.",
                      "Write a page on Schaff's account of the method of church history.",
                      required("schaff-history", "Read the general introduction to volume I.")),
            make_unit(10, "Capstone exhibition", "Present an independent historical argument from sources.",
                      "Submit your capstone exhibition with its reflection on method.",
                      supplemental("eusebius-history", "Reread Book 1, chapter 1, on the historian's task.")),
        },
    };
}

}  // namespace quorel::catalog_parts
