// The first-year courses of the curriculum catalogue.

#include "services/curriculum_catalog_parts.h"

namespace quorel::catalog_parts {

Course thl_100() {
    return Course{
        "THL 100",
        "Theological Study: Methods and Sources",
        "An orientation to close reading, primary sources, historical context, theological comparison, citation, and "
        "charitable analysis across Christian traditions.",
        "Introductory undergraduate",
        "Year 1 · Fall A",
        3,
        "6-8 hours per week for 8 weeks",
        "Distinguish primary from secondary sources\n"
        "Evaluate editions and translation claims\n"
        "Build source-based arguments with responsible citations\n"
        "Describe doctrinal reception without collapsing communion differences",
        "Create an annotated source dossier for one doctrine, including a biblical text, two primary sources, a "
        "council or confession, and a historiographical reflection.",
        10,
        {
            make_unit(1, "What theology studies",
                      "Describe theology as disciplined reflection on Scripture, tradition and the life of the church.",
                      "Write one page on a question you bring to this programme and the sources that could answer it.",
                      required("web-bible", "Read Genesis 1-3 and John 1 in the bundled World English Bible.")),
            make_unit(2, "Reading primary sources",
                      "Read an ancient Christian text slowly, noting its genre, audience and purpose.",
                      "Summarise First Clement's argument in ten numbered sentences, each tied to a chapter.",
                      required("apostolic-fathers", "Read the First Epistle of Clement, chapters 1-20.")),
            make_unit(3, "Editions, translations, and access",
                      "Identify the difference between an ancient work, a translation, and a website presentation.",
                      "Compare the metadata and wording of two legal editions of the same short passage.",
                      required("apostolic-fathers",
                               "Compare Polycarp's letter in the Apostolic Fathers volume with the separately linked "
                               "edition."),
                      supplemental("polycarp-philippians", "Read chapters 1-5 online.")),
            make_unit(4, "Scripture in theological argument",
                      "Trace how an early apologist uses the Hebrew prophets to argue about Christ.",
                      "Chart three of Justin's proof texts and check each against the World English Bible.",
                      required("justin-first-apology", "Read chapters 30-53 on the fulfilment of prophecy."),
                      required("web-bible", "Look up each prophecy Justin cites in Isaiah and the Psalms.")),
            make_unit(5, "Creeds, councils, and reception",
                      "Explain how a creed differs from a canon and how councils were received.",
                      "Write a short comparison of the creed of 325 with the creed associated with 381.",
                      required("seven-councils", "Read the creed and canons of the first two ecumenical councils.")),
            make_unit(6, "History and historiography",
                      "Distinguish an ancient historian's aims from a modern historian's methods.",
                      "Write a page on what Eusebius chooses to tell and what Schaff adds or questions.",
                      required("eusebius-history", "Read Book 1, chapter 1, and Book 3, chapters 1-5."),
                      supplemental("schaff-history", "Skim the general introduction to volume I.")),
            make_unit(7, "Citation and academic integrity",
                      "Cite ancient works by book, chapter and edition so that a reader can find the passage.",
                      "Enter three complete citations and one verified quotation in Quorel Library.",
                      required("augustine-confessions", "Read Book 1 and cite three passages by book and chapter.")),
            make_unit(8, "Constructing a theological argument",
                      "Build an argument that states objections fairly before answering them.",
                      "Draft a two-page argument on one disputed question, modelled on the article form.",
                      supplemental("aquinas-summa", "Read First Part, Question 1, as a model of disputation.")),
        },
    };
}

Course pat_110() {
    return Course{
        "PAT 110",
        "Apostolic Fathers and Early Christian Apologists",
        "A reading course in the Christian writers of the late first and second centuries: the letters and church "
        "orders of the Apostolic Fathers, the martyr literature, and the apologists who addressed Roman rulers and "
        "readers, ending with Clement of Alexandria, Tertullian and Cyprian.",
        "Introductory undergraduate",
        "Year 1 · Fall B",
        3,
        "7-9 hours per week for 10 weeks",
        "Summarise the main writings of the Apostolic Fathers and their settings\n"
        "Explain how second-century writers described church order, worship and martyrdom\n"
        "Analyse the arguments the apologists made to outsiders\n"
        "Compare Greek and Latin Christian writing before Nicaea",
        "Write a 3,000-word study of one theme (unity, martyrdom, worship or the Logos) across at least three "
        "second-century authors, with citations to the editions used.",
        20,
        {
            make_unit(1, "Rome and Corinth", "Explain why the church of Rome wrote to the church of Corinth.",
                      "Outline First Clement's appeal for order and identify its main examples.",
                      required("apostolic-fathers", "Read the First Epistle of Clement in full.")),
            make_unit(2, "Formation and the Two Ways",
                      "Describe the Two Ways teaching as an early form of moral instruction.",
                      "Compare the Two Ways material in Barnabas with the Didache recording.",
                      required("apostolic-fathers",
                               "Read the Epistle of Barnabas, chapters 18-20, and listen to the Didache recording.")),
            make_unit(3, "Ignatius and contested unity",
                      "Explain how Ignatius ties unity to the bishop, the Eucharist and the reality of Christ's flesh.",
                      "Write a page on the opponents Ignatius seems to face in two of his letters.",
                      required("ignatius-epistles", "Read the letters to the Ephesians, Smyrnaeans and Romans."),
                      supplemental("apostolic-fathers", "Compare the longer recension of one letter in the volume.")),
            make_unit(4, "Polycarp: letter and memory",
                      "Distinguish what Polycarp wrote from what the church remembered about his death.",
                      "Compare the voice of the letter with the portrait in the martyrdom account.",
                      required("polycarp-philippians", "Read the whole letter online."),
                      required("martyrdom-polycarp", "Read the whole account of the martyrdom.")),
            make_unit(5, "Christian identity in Diognetus",
                      "Describe how the Epistle to Diognetus presents Christians as citizens and strangers.",
                      "Write a page on chapters 5-6 and the image of the soul in the body.",
                      required("apostolic-fathers",
                               "Read the Epistle to Diognetus (the Ante-Nicene Fathers reprint, volume I, prints it "
                               "under the name Mathetes).")),
            make_unit(6, "Justin's First Apology", "Summarise Justin's appeal to the emperors for a fair hearing.",
                      "Explain Justin's account of baptism and the Eucharist in chapters 61-67.",
                      required("justin-first-apology", "Read the whole First Apology.")),
            make_unit(7, "Justin's Second Apology", "Explain Justin's idea of the seed of the Word in all people.",
                      "Write a page on how Justin uses Socrates as a witness.",
                      required("justin-second-apology", "Read the whole Second Apology.")),
            make_unit(8, "Clement of Alexandria",
                      "Describe how Clement brings Greek learning into Christian formation.",
                      "Compare Clement's Exhortation with Justin's approach to philosophy.",
                      required("clement-alexandria", "Read the Exhortation to the Heathen, chapters 1-4 and 10-12.")),
            make_unit(9, "Tertullian and Cyprian", "Compare two North African writers on the church and the world.",
                      "Write a page comparing Tertullian's Apology with Cyprian's On the Unity of the Church.",
                      required("tertullian-collection", "Read the Apology, chapters 1-10 and 37-50."),
                      required("cyprian-collection", "Read the treatise On the Unity of the Church.")),
            make_unit(10, "Synthesis: diversity and continuity",
                      "Weigh what changed and what persisted in Christian writing of the second century.",
                      "Present the thesis and outline of your final study.",
                      supplemental("eusebius-history", "Read Book 4 for how Eusebius remembered these writers.")),
        },
    };
}

Course doc_210() {
    return Course{
        "DOC 210",
        "Trinity, Christology, and the Ecumenical Councils",
        "The development of Trinitarian and Christological doctrine from the biblical witness through the councils "
        "of Nicaea (325), Constantinople (381), Ephesus (431) and Chalcedon (451), read in the creeds, canons and the "
        "writers who argued over them.",
        "Intermediate undergraduate",
        "Year 1 · Spring A",
        3,
        "8-10 hours per week for 10 weeks",
        "Trace the biblical language that later doctrine interpreted\n"
        "Explain the main positions in the fourth- and fifth-century controversies\n"
        "Read conciliar creeds and definitions in their historical settings\n"
        "Assess how councils gained authority through reception",
        "Write a 3,500-word essay on one council: its causes, its texts, its opponents and its reception, drawing on "
        "the conciliar documents and at least two patristic authors.",
        30,
        {
            make_unit(1, "Biblical grammar",
                      "Identify the biblical texts that shaped later talk of Father, Son and Spirit.",
                      "Collect ten passages and note how each names God, Christ or the Spirit.",
                      required("web-bible", "Read John 1, Philippians 2, Colossians 1 and Hebrews 1.")),
            make_unit(2, "Pre-Nicene trajectories", "Compare how Justin and Tertullian speak of the Son and the Word.",
                      "Write a page on the terms each writer uses and the problems they leave open.",
                      required("justin-first-apology", "Read chapters 5-13 and 60-63."),
                      required("tertullian-collection", "Read Against Praxeas, chapters 1-13.")),
            make_unit(3, "Nicaea 325", "Explain the dispute with Arius and the creed that answered it.",
                      "Write a commentary on the creed of 325, phrase by phrase.",
                      required("seven-councils",
                               "Read the creed, canons and excursuses of the First Council of Nicaea (325).")),
            make_unit(4, "Athanasius and incarnation",
                      "Explain why Athanasius held that only one who is truly God could restore humanity.",
                      "Summarise the argument of chapters 1-10 in your own words.",
                      required("athanasius-incarnation", "Read the whole treatise.")),
            make_unit(5, "Constantinople 381", "Describe how the council of 381 confessed the Holy Spirit.",
                      "Compare the creed associated with 381 with the creed of 325.",
                      required("seven-councils", "Read the documents of the First Council of Constantinople.")),
            make_unit(6, "Catechesis and creed", "Describe how a fourth-century bishop taught the creed to candidates.",
                      "Write a page on how Cyril explains one article of the creed.",
                      required("cyril-catechetical", "Read Lectures 4 and 11.")),
            make_unit(7, "Ephesus 431", "Explain the dispute over the title Theotokos.",
                      "Write a page on Cyril of Alexandria's letters and the council's response.",
                      required("seven-councils", "Read the documents of the Council of Ephesus.")),
            make_unit(8, "Chalcedon 451", "Read the Chalcedonian definition and name the positions it excluded.",
                      "Write a phrase-by-phrase commentary on the definition.",
                      required("seven-councils", "Read the definition of faith of the Council of Chalcedon.")),
            make_unit(9, "Nyssa and Damascus",
                      "Compare a Cappadocian treatise with a later Greek synthesis of doctrine.",
                      "Write a page on how John of Damascus gathers earlier teaching on the Trinity.",
                      required("gregory-soul-resurrection", "Read the opening dialogue and the final chapters."),
                      required("john-damascus-orthodox-faith", "Read Book 1, chapters 1-8.")),
            make_unit(10, "Councils, authority, and reception", "Weigh how councils came to be counted as ecumenical.",
                      "Present the thesis and outline of your final essay.",
                      supplemental("seven-councils",
                                   "Read the decree of the Second Council of Nicaea (787) as a late example of "
                                   "reception.")),
        },
    };
}

Course aug_220() {
    return Course{
        "AUG 220",
        "Augustine: Conversion, Scripture, Church, and Grace",
        "A seminar on Augustine of Hippo through his own writings: the Confessions, his preaching on John, the City "
        "of God, and the controversies over grace, ending with the long afterlife of his thought.",
        "Intermediate undergraduate seminar",
        "Year 1 · Spring B",
        3,
        "8-10 hours per week for 8 weeks",
        "Read the Confessions as theology as well as autobiography\n"
        "Explain Augustine's reading of Scripture in sermon and treatise\n"
        "Describe his account of the two cities and of the church\n"
        "Analyse his teaching on grace and its later receptions",
        "Write a 3,000-word seminar paper on one theme across two of Augustine's works, with a section on how a later "
        "reader took it up.",
        40,
        {
            make_unit(1, "Restless desire", "Explain the opening prayer of the Confessions and its idea of desire.",
                      "Write a page on the pear theft and what Augustine makes of it.",
                      required("augustine-confessions", "Read Books 1-4.")),
            make_unit(2, "Intellectual and moral conversion",
                      "Distinguish the stages of Augustine's conversion in Books 5-8.",
                      "Write a page on the garden scene and the voices that lead to it.",
                      required("augustine-confessions", "Read Books 5-9.")),
            make_unit(3, "Memory, time, and creation",
                      "Explain why the Confessions end with memory, time and the opening of Genesis.",
                      "Write a page on Augustine's question about time in Book 11.",
                      required("augustine-confessions", "Read Books 10-13.")),
            make_unit(4, "Preaching John", "Describe how Augustine preaches the Gospel of John to his congregation.",
                      "Write a page on how he explains the Word in the first tractates.",
                      required("augustine-john", "Read Tractates 1-3.")),
            make_unit(5, "Two cities and Roman history", "Explain the two loves that make the two cities.",
                      "Write a page on Book 14, chapter 28, and Book 19.",
                      required("augustine-city-god", "Read Books 1, 14 and 19.")),
            make_unit(6, "Grace and freedom", "Explain how Augustine holds grace and free choice together.",
                      "Write a page on the scriptural arguments of the treatise.",
                      required("augustine-grace-free-will", "Read the whole treatise.")),
            make_unit(7, "Controversies and corpus",
                      "Place Augustine's works within the Donatist and Pelagian controversies.",
                      "Choose one anti-Donatist or anti-Pelagian work and summarise its argument.",
                      required("augustine-collection", "Read one treatise from volume 4 or volume 5.")),
            make_unit(8, "Augustine's many receptions",
                      "Describe how later readers claimed Augustine for different positions.",
                      "Present the thesis and outline of your seminar paper.",
                      supplemental("luther-bondage-will",
                                   "Read the passages where Luther appeals to Augustine against Erasmus.")),
        },
    };
}

}  // namespace quorel::catalog_parts
