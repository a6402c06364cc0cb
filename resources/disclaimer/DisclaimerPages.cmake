# The installed disclaimer pages: one template, a text per page kind and language, a colour set
# per skin. Written into the program folder's htmlpage/ at configure time.
set(DISCLAIMER_PAGE_IN ${CMAKE_CURRENT_LIST_DIR}/Disclaimer.html.in)

# The texts. A body is HTML paragraphs; the pages show no script.
set(DISC_LOGIN_zh_CN_TITLE "免责声明")
set(DISC_LOGIN_zh_CN_BODY "<p>欢迎使用本交易终端。贵金属及外汇合约交易采用保证金方式，杠杆会同时放大盈利与亏损，您的亏损可能超过投入的资金。</p>
<p>终端显示的行情、图表、资讯及指标仅供参考，不构成任何投资建议；价格可能因网络延迟、服务器繁忙或行情中断而与成交价格不同。</p>
<p>请妥善保管您的账号和密码。通过您的账号发出的一切指令均视为您本人的操作，由此产生的后果由您自行承担。</p>
<p>因不可抗力、通讯故障或第三方原因造成的交易延迟、拒绝或损失，本公司不承担责任。</p>
<p>点击“同意”表示您已阅读、理解并接受以上全部内容；点击“不同意”将退出程序。</p>")
set(DISC_LOGIN_zh_TW_TITLE "免責聲明")
set(DISC_LOGIN_zh_TW_BODY "<p>歡迎使用本交易終端。貴金屬及外匯合約交易採用保證金方式，槓桿會同時放大盈利與虧損，您的虧損可能超過投入的資金。</p>
<p>終端顯示的行情、圖表、資訊及指標僅供參考，不構成任何投資建議；價格可能因網路延遲、伺服器繁忙或行情中斷而與成交價格不同。</p>
<p>請妥善保管您的帳號和密碼。透過您的帳號發出的一切指令均視為您本人的操作，由此產生的後果由您自行承擔。</p>
<p>因不可抗力、通訊故障或第三方原因造成的交易延遲、拒絕或損失，本公司不承擔責任。</p>
<p>點擊「同意」表示您已閱讀、理解並接受以上全部內容；點擊「不同意」將退出程式。</p>")
set(DISC_LOGIN_en_TITLE "Disclaimer")
set(DISC_LOGIN_en_BODY "<p>Welcome to the trading terminal. Precious-metal and foreign-exchange contracts are traded on margin: leverage magnifies gains and losses alike, and your losses may exceed the funds you put in.</p>
<p>Quotes, charts, news and indicators shown by the terminal are for reference only and are no investment advice; a price may differ from the fill price because of network latency, a busy server or an interrupted price feed.</p>
<p>Keep your account number and password safe. Every instruction sent through your account counts as your own, and you bear its consequences.</p>
<p>The company is not liable for delays, rejections or losses caused by force majeure, communication failures or third parties.</p>
<p>Click \"Agree\" to confirm that you have read, understood and accepted all of the above; \"Disagree\" ends the program.</p>")

set(DISC_SHORT_zh_CN_TITLE "免责声明")
set(DISC_SHORT_zh_CN_BODY "<p>终端显示的行情、图表、资讯及指标仅供参考，不构成任何投资建议。</p>
<p>保证金交易风险较高，亏损可能超过投入的资金；请根据自身情况谨慎决策，交易结果由您自行承担。</p>")
set(DISC_SHORT_zh_TW_TITLE "免責聲明")
set(DISC_SHORT_zh_TW_BODY "<p>終端顯示的行情、圖表、資訊及指標僅供參考，不構成任何投資建議。</p>
<p>保證金交易風險較高，虧損可能超過投入的資金；請根據自身情況謹慎決策，交易結果由您自行承擔。</p>")

set(DISC_SHORT_en_TITLE "Disclaimer")
set(DISC_SHORT_en_BODY "<p>Quotes, charts, news and indicators shown by the terminal are for reference only and are no investment advice.</p>
<p>Trading on margin carries a high risk and your losses may exceed the funds you put in; decide with care for your own situation, and bear the results of your trades yourself.</p>")

set(DISC_TRADE_zh_CN_TITLE "交易风险提示")
set(DISC_TRADE_zh_CN_BODY "<p>开启一键交易或快速平仓后，点击价格或平仓按钮即会直接向服务器提交订单，不再弹出确认窗口。</p>
<p>请确认您已了解：行情快速变动时，成交价格可能与点击时看到的价格不同；误操作产生的订单同样会成交。</p>
<p>因网络延迟、服务器繁忙或行情中断造成的订单延迟、拒绝或成交价差，由交易者自行承担。</p>
<p>如您同意以上内容，请点击“同意”；否则请点击“不同意”，交易方式保持不变。</p>")
set(DISC_TRADE_zh_TW_TITLE "交易風險提示")
set(DISC_TRADE_zh_TW_BODY "<p>開啟一鍵交易或快速平倉後，點擊價格或平倉按鈕即會直接向伺服器提交訂單，不再彈出確認視窗。</p>
<p>請確認您已了解：行情快速變動時，成交價格可能與點擊時看到的價格不同；誤操作產生的訂單同樣會成交。</p>
<p>因網路延遲、伺服器繁忙或行情中斷造成的訂單延遲、拒絕或成交價差，由交易者自行承擔。</p>
<p>如您同意以上內容，請點擊「同意」；否則請點擊「不同意」，交易方式保持不變。</p>")
set(DISC_TRADE_en_TITLE "Trading risk notice")
set(DISC_TRADE_en_BODY "<p>With one-click trading or quick close switched on, a click on a price or on a close button sends the order to the server at once, without a confirmation window.</p>
<p>Please make sure you understand that in a fast market the fill price may differ from the price you saw when you clicked, and that an order placed by mistake is filled as well.</p>
<p>Delays, rejections or price differences caused by network latency, a busy server or an interrupted price feed are borne by the trader.</p>
<p>Click \"Agree\" if you accept this notice; otherwise click \"Disagree\" and the way you trade stays as it is.</p>")

# One page: kind (LOGIN, SHORT, TRADE), language (zh_CN, zh_TW, en), skin (dark, white), file.
function(vrm2_disclaimer_page kind lang skin file)
  set(PAGE_LANG ${lang})
  set(PAGE_TITLE "${DISC_${kind}_${lang}_TITLE}")
  set(PAGE_BODY "${DISC_${kind}_${lang}_BODY}")
  if(skin STREQUAL "white")
    set(PAGE_BG "#ffffff")
    set(PAGE_TEXT "#333333")
    set(PAGE_HEAD "#1a1a1a")
  else()
    set(PAGE_BG "#1a1a1a")
    set(PAGE_TEXT "#c7ccd0")
    set(PAGE_HEAD "#e6b422")
  endif()
  configure_file(${DISCLAIMER_PAGE_IN} ${VRM2_PROGRAM_DIR}/htmlpage/${file} @ONLY)
endfunction()

# The login statement: English has one page for both skins.
vrm2_disclaimer_page(LOGIN zh_CN dark Disclaimer.html)
vrm2_disclaimer_page(LOGIN zh_CN white Disclaimer_white.html)
vrm2_disclaimer_page(LOGIN zh_TW dark Disclaimer_tr.html)
vrm2_disclaimer_page(LOGIN zh_TW white Disclaimer_tr_white.html)
vrm2_disclaimer_page(LOGIN en dark Disclaimer_en.html)
# The short disclaimer of the status bar.
vrm2_disclaimer_page(SHORT zh_CN dark Disclaimer_meg.html)
vrm2_disclaimer_page(SHORT zh_CN white Disclaimer_meg_white.html)
vrm2_disclaimer_page(SHORT zh_TW dark Disclaimer_meg_tr.html)
vrm2_disclaimer_page(SHORT zh_TW white Disclaimer_meg_tr_white.html)
vrm2_disclaimer_page(SHORT en dark Disclaimer_meg_en.html)
vrm2_disclaimer_page(SHORT en white Disclaimer_meg_en_white.html)
# The trade disclaimer of one-click trading and quick close.
vrm2_disclaimer_page(TRADE zh_CN dark DisclaimerTrade.html)
vrm2_disclaimer_page(TRADE zh_CN white DisclaimerTrade_white.html)
vrm2_disclaimer_page(TRADE zh_TW dark DisclaimerTrade_tr.html)
vrm2_disclaimer_page(TRADE zh_TW white DisclaimerTrade_tr_white.html)
vrm2_disclaimer_page(TRADE en dark DisclaimerTrade_en.html)
vrm2_disclaimer_page(TRADE en white DisclaimerTrade_en_white.html)
